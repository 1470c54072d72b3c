#pragma once

#include "storage/file_io.h"
#include "storage/result.h"
#include "storage/saved_state.h"
#include "storage/wrap_up_record.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Something about the files the user must be told, as a value: what happened and where. The
// window words it.
struct FileNotice {
    enum class Kind {
        // At start.
        unreadable_kept,          // the saved state could not be read; kept as `path`
        unreadable_in_the_way,    // ... and it is no file: nothing was changed
        unreadable_not_kept,      // ... and it could not be kept aside
        recovery_kept_other,      // a wrap-up was finished over another version, kept as `path`
        recovery_kept_unreadable, // ... over a version it could not read, kept as `path`
        recovery_not_written,     // a wrap-up cut short could not be finished yet
        // At a save.
        changed_elsewhere_kept,     // a version changed elsewhere was kept as `path`
        changed_elsewhere_not_kept, // ... and could not be kept: it is at `path` for now
        saves_less_safe,            // this file system can neither exchange nor link (once)
        other_names_separated,      // the saved state had other names (hard links; once)
    };
    Kind kind;
    QString path;       // the kept file, where there is one
    std::string reason; // the system's or the parser's own words, where there are any
};

// What became of one copy of either file that a sync tool left beside it, with the other
// computer's changes in it (see conflict_copies.h), as a value: the window words it.
struct CopyMerge {
    enum class Outcome {
        merged,      // everything in it is in the files now, and it was removed
        not_removed, // ... but it could not be removed (`reason`)
        unreadable,  // left as it is: it cannot be read (`reason`)
        not_all_fit, // left as it is: not all its tasks fit in the queue
        not_written, // left as it is: the files could not take what it adds (`reason`)
        replaced,    // merged as read, but another file took its place meanwhile, left as it is
    };
    QString path;
    bool of_history = false; // else a copy of the saved state
    // A version this program kept aside at a save (".changed-elsewhere-"), not a sync tool's.
    bool kept_here = false;
    Outcome outcome = Outcome::merged;
    std::size_t summaries_filed = 0; // added to the history
    std::size_t tasks_added = 0;     // added at the end of the queue
    std::size_t completed_added = 0; // added to the completed list
    // What it added to the saved state may stand twice now: without the version both computers
    // last shared, a task done or a summary filed on one is not told from one still to do.
    bool may_repeat = false;
    std::string reason;
};

// The two data files as a service: the saved state (read at start, replaced whole at each
// save, with any version another program put there kept aside) and the history the day is
// filed in, exactly once across a crash (see WrapUpRecord). Every operation gives its outcome
// and what the user must be told as values.
class TaskFiles {
public:
    // `stamp` names kept copies ("20261215-094500"), from the program's clock.
    TaskFiles(QString saved_state_path, QString history_path, QString wrap_up_record_path,
              std::function<QString()> stamp);

    // The paths may be changed between operations (a test putting a file where a folder
    // should be); each operation uses them as they are then.
    QString& saved_state_path() { return saved_state_path_; }
    QString& history_path() { return history_path_; }
    const QString& wrap_up_record_path() const { return wrap_up_record_path_; }

    // The saved state to start from: a wrap-up cut short finished first, an unreadable file
    // kept aside (the run then starts empty).
    struct Loaded {
        SavedState state;
        std::vector<FileNotice> notices;
    };
    Loaded load();

    struct Saved {
        Result<void> result;
        std::vector<FileNotice> notices;
    };
    Saved save(const SavedState& state);

    // Files `summaries` under `date` in the history, and then writes the saved state with
    // `queue` and no summaries, or changes nothing.
    struct Filed {
        enum class Outcome {
            filed,
            // Not filed; both files as they were.
            history_unreadable,
            other_value_under_date,
            history_too_large,
            history_not_written,
            record_not_written,
            saved_state_not_written, // the filing was undone
            // Filed, but the saved state still lists the summaries: the record makes sure
            // they are dropped from it before anything could file them again.
            filed_saved_state_behind,
        };
        Outcome outcome = Outcome::filed;
        std::string reason;
        std::vector<FileNotice> notices;
        bool filed_now() const {
            return outcome == Outcome::filed || outcome == Outcome::filed_saved_state_behind;
        }
    };
    Filed file_the_day(const std::string& date, const std::vector<std::string>& summaries,
                       const std::vector<Task>& queue);

    // Merges the copies that sync tools left beside either file: the history's into the
    // history, the saved state's into `state` (what this run holds, its queue at most
    // `queue_capacity` long), which is then saved. Each copy is worked on under a private name
    // (see take_aside), and removed once the files, read back, hold everything in it; anything
    // else gets its own name back. Merging a copy again adds nothing, so a crash at any point
    // is finished by the next merge, which takes up copies left under private names too.
    struct Merged {
        std::vector<CopyMerge> copies; // none: there was nothing to merge
        std::vector<Task> tasks_added; // for the end of this run's queue
        std::vector<std::string> completed_added;
        std::vector<FileNotice> notices; // from the save of the merged state
    };
    Merged merge_copies(const SavedState& state, std::size_t queue_capacity);

private:
    // A copy being merged: under the private name it was taken aside to, as read there.
    struct TakenCopy {
        std::size_t entry; // in Merged::copies
        QString path;
        FileContent content;
    };
    static void take_copies(const QStringList& found, bool of_history, Merged& merged,
                            std::vector<TakenCopy>& taken);
    void merge_history_copies(const std::vector<TakenCopy>& taken, Merged& merged);
    void merge_saved_state_copies(const std::vector<TakenCopy>& taken, const SavedState& state,
                                  std::size_t queue_capacity, Merged& merged);
    void remove_merged_copies(const std::vector<TakenCopy>& taken, Merged& merged);
    std::optional<SavedState> finish_interrupted_wrap_up(std::vector<FileNotice>& notices);
    bool history_holds_what_was_filed(const WrapUpRecord& record) const;
    std::optional<SavedState> bring_saved_state_up_to_date(const WrapUpRecord& record,
                                                           const Result<FileContent>& saved,
                                                           std::vector<FileNotice>& notices);
    void set_aside_unreadable(const std::string& reason, std::vector<FileNotice>& notices);
    Result<std::optional<QString>> keep_if_changed_elsewhere(const Displaced& displaced);
    Result<void> keep_leftovers(std::vector<FileNotice>& notices);
    Result<FileContent> file_in_history(const std::string& date,
                                        const std::vector<std::string>& summaries,
                                        const std::vector<Task>& queue, Filed& filed);

    QString saved_state_path_;
    QString history_path_;
    QString wrap_up_record_path_;
    std::function<QString()> stamp_;

    // The saved state as this run last read or wrote it, to notice a change made by someone
    // else before it is overwritten.
    FileIdentity saved_state_identity_;
    std::string saved_state_bytes_;
    // The record of a wrap-up whose saved state is still to be written.
    bool wrap_up_record_left_ = false;
    // Said once a run, not at every save.
    bool told_saves_less_safe_ = false;
    bool told_of_other_names_ = false;
};

// The file a kept version was kept from: its path without the label and the time stamp.
QString kept_from(const QString& kept);
