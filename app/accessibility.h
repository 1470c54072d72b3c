#pragma once

class ToDoApp;

// Gives every widget of the main window a name (and, where the name alone says too little,
// a description) for screen readers and other assistive technologies, ties the form's
// labels to their fields, gives frames and windows roles that say what they are, and sets
// the keyboard Tab order: the form top to bottom, then the queue column down to the current
// task's buttons, the completed column, and the history.
void name_for_assistive_technologies(ToDoApp& app);

// Interfaces of our own for widgets whose Qt interface says too little: the line edits (see
// field_accessible.h) and the time on the current task, which is read with what it is. Before
// the widgets are built: Qt keeps the first interface it hands out for a widget, and a screen
// reader already listening asks for one as soon as the widget exists.
void use_own_accessible_interfaces();

// The object name of the label that shows the time on the current task.
inline constexpr const char* elapsed_time_name = "elapsed_time";
