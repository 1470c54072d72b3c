#pragma once

#include "storage/result.h"
#include "tasks/task.h"

#include <string>
#include <string_view>
#include <vector>

// The saved-state file: the queue and the completion summaries not yet wrapped up.
//
// Accepted shape, the one rule for reading it: an object; "to_do_list", when present, an
// array of objects each holding a text "to_do", a text "description" and a whole-number
// "target_time" that fits 64 bits (further members are ignored); "completed_tasks", when
// present, an array of texts. Other top-level members are ignored. Anything else (null
// where an array belongs, 30.0 or "30" as minutes, a missing member) is refused with the
// place it was found, so a damaged file is never half-read.
struct SavedState {
    std::vector<Task> to_do_list;
    std::vector<std::string> completed_tasks;

    static Result<SavedState> read(std::string_view bytes);
    std::string write() const;
};
