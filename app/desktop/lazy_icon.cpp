/*
 * Wraps a function that builds a QIcon in an icon engine that puts off the call. Painting and the
 * pixmap and size queries all go through icon(), which builds on first use and then answers from
 * the stored result.
 */
#include "app/desktop/lazy_icon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>
#include <optional>
#include <utility>

namespace {

class LazyIconEngine final : public QIconEngine {
public:
    explicit LazyIconEngine(std::function<QIcon()> build)
        : source_(std::make_shared<Source>(Source{std::move(build), std::nullopt})) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("KelvothLazyIconEngine"); }
    // Holds even if the builder returns a null icon, since finding that out would mean building
    // it.
    bool isNull() override { return false; }
    // Copies the shared pointer, not the images, so whichever clone is asked first builds for all
    // of them.
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    struct Source {
        std::function<QIcon()> build;
        // Empty until the first request. A null icon returned by build still counts as built, so
        // build is not called again.
        std::optional<QIcon> icon;
    };

    const QIcon& icon() {
        if (!source_->icon)
            source_->icon = source_->build();
        return *source_->icon;
    }

    // Shared by clones (every window's copy of the window icon), so the images are
    // decoded once.
    std::shared_ptr<Source> source_;
};

} // namespace

QIcon lazy_icon(std::function<QIcon()> build) {
    return QIcon(new LazyIconEngine(std::move(build)));
}
