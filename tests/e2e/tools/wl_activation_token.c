/* Asks the Wayland compositor for an xdg-activation token and prints it, as a launcher does
 * before it starts a program with XDG_ACTIVATION_TOKEN set. Exit 0 with the token on one
 * line; 1 when there is no compositor, or it offers no xdg-activation. */
#include "xdg-activation-v1-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

static struct xdg_activation_v1* activation;
static char* token;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static void done(void* data, struct xdg_activation_token_v1* request, const char* given) {
    (void)data;
    (void)request;
    token = strdup(given);
}

static const struct xdg_activation_token_v1_listener token_listener = {done};

int main(int argc, char** argv) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "%s: no Wayland compositor to ask\n", argv[0]);
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!activation) {
        fprintf(stderr, "%s: the compositor offers no xdg-activation\n", argv[0]);
        return 1;
    }
    struct xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation);
    xdg_activation_token_v1_add_listener(request, &token_listener, NULL);
    if (argc > 1)
        xdg_activation_token_v1_set_app_id(request, argv[1]);
    xdg_activation_token_v1_commit(request);
    while (!token && wl_display_dispatch(display) != -1) {
    }
    if (!token)
        return 1;
    printf("%s\n", token);
    wl_display_disconnect(display);
    return 0;
}
