#pragma once

#include "storage/file_io.h"
#include "storage/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a wrap-up filed: the summaries, under which date, after how many the date held before.
struct FiledDay {
    std::string date;
    std::size_t entries_before = 0;
    std::vector<std::string> summaries;
    friend bool operator==(const FiledDay&, const FiledDay&) = default;
};

// A wrap-up in progress. It replaces two files, the history and then the saved state, and a
// crash between the two would leave the day's summaries in both, to be filed again by the
// next wrap-up. So before the history is replaced this record is written and synced, naming
// the history file the wrap-up is putting in place and the saved state it will write next;
// it is removed once both files are written. Whoever finds it finishes the wrap-up: when the
// history on disk holds what the wrap-up filed, the saved state is written as recorded, over
// the saved state the wrap-up left (another version found there is kept aside first);
// otherwise the history was never replaced and the record is simply dropped. What the history
// holds decides, not its identity alone: a backup tool or a sync client may touch the file.
// Identities leave out the change time: putting a file in place by renaming it moves its
// change time.
struct WrapUpRecord {
    FileIdentity history;
    std::string saved_state;
    // The saved state as the wrap-up found it, which is the file it may write over; absent in
    // a record an earlier version of the program wrote.
    std::optional<FileIdentity> saved_state_before;
    // What was filed; absent in a record an earlier version wrote, where the history's
    // identity alone decides.
    using Filed = FiledDay;
    std::optional<Filed> filed;

    std::string write() const;
    static Result<WrapUpRecord> read(std::string_view bytes);
};
