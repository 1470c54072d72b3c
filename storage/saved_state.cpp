/*
 * Turns the bytes of a saved state into a SavedState and back into JSON. Reading is a state
 * machine: JSON events reach SavedStateReader one by one, and `at_` decides which event is
 * acceptable next, while `member_` and `field_` remember whose value is awaited. Accepted values
 * go straight into the SavedState the reader refers to, and an unknown member's value is handed to
 * Skipper until it has ended. Writing builds the text directly, with the same member names that
 * reading looks for.
 */
#include "storage/saved_state.h"

#include "storage/json_reader.h"
#include "storage/json_writer.h"

#include <utility>

namespace {

// Takes a zero-based index and counts from one for the user: index 0 under "to_do_list" gives
// `entry 1 of "to_do_list"`.
std::string place(const char* member, std::size_t index) {
    return "entry " + std::to_string(index + 1) + " of \"" + member + "\"";
}

// Values the reading passes over: whatever stands under a member it ignores, however nested.
class Skipper {
public:
    // Called at the ignored member's name, before its value arrives, so the depth starts at 0 and
    // the value's first event is already passed over.
    void start() { open_ = 0, active_ = true; }
    bool active() const { return active_; }
    void opened() { ++open_; }
    // Skipping ends with the bracket that brings the depth back to 0. For `{"a": [1]}` the depth
    // goes 1, 2, 1, 0, and only the last step stops it.
    void closed() { active_ = --open_ > 0; }
    // At depth 0 the scalar is the whole ignored value; deeper down it is just a part of it, and
    // skipping goes on.
    void scalar() { active_ = open_ > 0; }

private:
    int open_ = 0;
    bool active_ = false;
};

// Fills a SavedState as the document is read, refusing anything outside the accepted shape
// as soon as it shows.
class SavedStateReader final : public JsonHandler {
public:
    explicit SavedStateReader(SavedState& state)
        : state_(state) {}

    bool begin_object() override {
        if (skipper_.active())
            return skipper_.opened(), true;
        switch (at_) {
        case At::document: at_ = At::member_name; return true;
        case At::tasks:
            // The task is added before its members are known, so `back()` is the task being filled
            // until its object ends.
            state_.to_do_list.emplace_back();
            // Without this reset, the members found in the previous task would hide one missing
            // from this task.
            found_ = {};
            at_ = At::task_name;
            return true;
        default: return wrong_value();
        }
    }
    bool name(std::string& name) override {
        if (skipper_.active())
            return true;
        if (at_ == At::member_name) {
            member_ = name == "to_do_list"        ? Member::to_do_list
                      : name == "completed_tasks" ? Member::completed_tasks
                                                  : Member::other;
            at_ = At::member_value;
            if (member_ == Member::other)
                skipper_.start();
        } else {
            field_ = name == "to_do"         ? Field::to_do
                     : name == "description" ? Field::description
                     : name == "target_time" ? Field::target_time
                                             : Field::other;
            at_ = At::task_value;
            if (field_ == Field::other)
                skipper_.start();
        }
        return true;
    }
    bool end_object() override {
        // `closed()` must come first: `after_skipped()` does nothing while the skipper is still
        // active.
        if (skipper_.active())
            return skipper_.closed(), after_skipped(), true;
        if (at_ == At::member_name) {
            at_ = At::done;
            return true;
        }
        // The end of a task: each of its three members must have been there.
        const std::string where = place("to_do_list", state_.to_do_list.size() - 1);
        for (const auto& [found, field] :
             {std::pair{found_.to_do, "to_do"}, std::pair{found_.description, "description"},
              std::pair{found_.target_time, "target_time"}})
            if (!found)
                return refuse(where + " has no \"" + field + "\"");
        at_ = At::tasks;
        return true;
    }
    bool begin_array() override {
        if (skipper_.active())
            return skipper_.opened(), true;
        if (at_ != At::member_value)
            return wrong_value();
        // Only the two known members get here, since the value of any other is skipped above.
        at_ = member_ == Member::to_do_list ? At::tasks : At::summaries;
        return true;
    }
    bool end_array() override {
        if (skipper_.active())
            return skipper_.closed(), after_skipped(), true;
        at_ = At::member_name;
        return true;
    }
    bool text(std::string& text) override {
        if (skipper_.active())
            return skipper_.scalar(), after_skipped(), true;
        if (at_ == At::summaries) {
            state_.completed_tasks.push_back(std::move(text));
            return true;
        }
        if (at_ != At::task_value || field_ == Field::target_time)
            return wrong_value();
        // The field is "to_do" or "description" by now: "target_time" was refused above, and an
        // unknown field's text was skipped.
        Task& task = state_.to_do_list.back();
        (field_ == Field::to_do ? task.to_do : task.description) = std::move(text);
        (field_ == Field::to_do ? found_.to_do : found_.description) = true;
        at_ = At::task_name;
        return true;
    }
    bool number(const JsonNumber& number) override {
        if (skipper_.active())
            return skipper_.scalar(), after_skipped(), true;
        // `whole` is empty for a number that cannot be taken as minutes, such as 30.0; the
        // number's own spelling then goes into the message.
        if (at_ != At::task_value || field_ != Field::target_time || !number.whole)
            return wrong_value(number.text);
        state_.to_do_list.back().target_time = *number.whole;
        found_.target_time = true;
        at_ = At::task_name;
        return true;
    }
    bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
    bool null() override { return scalar("null"); }

private:
    // What the reader stands before: a member's name, its value, or the next entry of an array. It
    // stays unchanged while a value is skipped.
    enum class At {
        document,
        member_name,
        member_value,
        tasks,
        task_name,
        task_value,
        summaries,
        done
    };
    enum class Member { to_do_list, completed_tasks, other };
    enum class Field { to_do, description, target_time, other };

    // Booleans and null have no place in the accepted shape, so they pass only inside an ignored
    // value.
    bool scalar(const char* spelling) {
        if (skipper_.active())
            return skipper_.scalar(), after_skipped(), true;
        return wrong_value(spelling);
    }

    // `at_` still tells which level the ignored member was on, so reading resumes at the next name
    // of the document or of the task.
    void after_skipped() {
        if (skipper_.active())
            return;
        at_ = at_ == At::member_value ? At::member_name : At::task_name;
    }

    // A value that has no place where it stands, with what it is when that helps.
    bool wrong_value(const std::string& found = {}) {
        const std::string shown = found.empty() ? std::string() : " (it is " + found + ")";
        switch (at_) {
        case At::document: return refuse("its content is not a JSON object");
        case At::member_value:
            return refuse(std::string("\"") +
                          (member_ == Member::to_do_list ? "to_do_list" : "completed_tasks") +
                          "\" is not an array");
        case At::tasks:
            // The refused entry was never added, so the size is its index: after two good tasks,
            // this names entry 3.
            return refuse(place("to_do_list", state_.to_do_list.size()) + " is not an object");
        case At::summaries:
            return refuse(place("completed_tasks", state_.completed_tasks.size()) +
                          " is not a text");
        default: break;
        }
        // Inside a task the entry is already in the list, hence the size less one.
        const std::string where = place("to_do_list", state_.to_do_list.size() - 1);
        if (field_ == Field::target_time)
            return refuse("\"target_time\" of " + where + " is not a whole number of minutes" +
                          shown);
        return refuse(std::string("\"") + (field_ == Field::to_do ? "to_do" : "description") +
                      "\" of " + where + " is not a text");
    }

    SavedState& state_;
    At at_ = At::document;
    Member member_ = Member::other;
    Field field_ = Field::other;
    struct {
        bool to_do = false, description = false, target_time = false;
    } found_;
    Skipper skipper_;
};

} // namespace

// The reader keeps a reference to `state`, so `state` has to outlive it.
Result<SavedState> SavedState::read(std::string_view bytes) {
    SavedState state;
    SavedStateReader reader(state);
    return read_document(bytes, reader, state);
}

std::string SavedState::write() const {
    std::string out = "{\"to_do_list\": [";
    for (std::size_t i = 0; i < to_do_list.size(); ++i) {
        const Task& task = to_do_list[i];
        if (i > 0)
            out += ", ";
        out += "{\"to_do\": ";
        append_json_string(out, task.to_do);
        out += ", \"description\": ";
        append_json_string(out, task.description);
        out += ", \"target_time\": ";
        out += std::to_string(task.target_time);
        out += '}';
    }
    out += "], \"completed_tasks\": [";
    for (std::size_t i = 0; i < completed_tasks.size(); ++i) {
        if (i > 0)
            out += ", ";
        append_json_string(out, completed_tasks[i]);
    }
    out += "]}";
    return out;
}
