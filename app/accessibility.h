#pragma once

class ToDoApp;

// Gives every widget of the main window a name (and, where the name alone says too little,
// a description) for screen readers and other assistive technologies, ties the form's
// labels to their fields, gives frames and windows roles that say what they are, and sets
// the keyboard Tab order: the form top to bottom, then the queue column down to the current
// task's buttons, the completed column, and the history.
void name_for_assistive_technologies(ToDoApp& app);
