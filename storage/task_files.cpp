#include "storage/task_files.h"

#include "storage/history.h"

#include <QFileInfo>

#include <utility>

QString kept_from(const QString& kept) {
    for (const char* label : {".changed-elsewhere-", ".unreadable-"})
        if (const qsizetype at = kept.lastIndexOf(QLatin1String(label)); at > 0)
            return kept.left(at);
    return kept;
}

TaskFiles::TaskFiles(QString saved_state_path, QString history_path, QString wrap_up_record_path,
                     std::function<QString()> stamp)
    : saved_state_path_(std::move(saved_state_path))
    , history_path_(std::move(history_path))
    , wrap_up_record_path_(std::move(wrap_up_record_path))
    , stamp_(std::move(stamp)) {}

TaskFiles::Loaded TaskFiles::load() {
    Loaded loaded;
    // Only said: what cannot be kept now, the first save tries again to keep.
    if (keep_leftovers(loaded.notices).ok())
        SaveNote::remove_left_for(saved_state_path_);
    if (std::optional<SavedState> recorded = finish_interrupted_wrap_up(loaded.notices)) {
        loaded.state = std::move(*recorded);
        return loaded;
    }
    auto file = read_file(saved_state_path_);
    if (!file.ok()) {
        set_aside_unreadable(file.error(), loaded.notices);
        return loaded;
    }
    saved_state_identity_ = file.value().identity;
    if (!file.value().exists)
        return loaded; // first start: nothing saved yet
    auto state = SavedState::read(file.value().bytes);
    if (!state.ok()) {
        set_aside_unreadable(state.error(), loaded.notices);
        return loaded;
    }
    saved_state_bytes_ = std::move(file.value().bytes);
    loaded.state = std::move(state.value());
    return loaded;
}

// The next save would replace the file, so its bytes are kept beside it first.
void TaskFiles::set_aside_unreadable(const std::string& reason, std::vector<FileNotice>& notices) {
    const auto found = identify_file(saved_state_path_);
    // Only a file is moved aside: a folder or a pipe holds no saved tasks to keep.
    const bool a_file = QFileInfo(saved_state_path_).isFile();
    const auto kept = a_file ? move_aside(saved_state_path_, QStringLiteral("unreadable"), stamp_())
                             : Result<QString>(Failure{reason});
    if (kept.ok()) {
        saved_state_identity_ = FileIdentity{};
        notices.push_back({FileNotice::Kind::unreadable_kept, kept.value(), reason});
        return;
    }
    saved_state_identity_ = found.ok() ? found.value() : FileIdentity{};
    notices.push_back(
        {a_file ? FileNotice::Kind::unreadable_not_kept : FileNotice::Kind::unreadable_in_the_way,
         QString(), reason});
}

TaskFiles::Saved TaskFiles::save(const SavedState& state) {
    Saved saved;
    // Writing aside clears what a save cut short left there: first kept, if it holds another
    // version, or the save fails, losing nothing.
    if (auto kept = keep_leftovers(saved.notices); !kept.ok()) {
        // Said once, as the save's failure.
        std::erase_if(saved.notices, [](const FileNotice& notice) {
            return notice.kind == FileNotice::Kind::changed_elsewhere_not_kept;
        });
        saved.result = Failure{kept.error()};
        return saved;
    }
    const SaveNote note(saved_state_path_, saved_state_identity_);
    std::string bytes = state.write();
    auto replacement = Replacement::write_aside(saved_state_path_, bytes);
    if (!replacement.ok()) {
        saved.result = Failure{replacement.error()};
        return saved;
    }
    auto exchange = replacement.value().exchange_in_place();
    if (!exchange.ok()) {
        saved.result = Failure{exchange.error()};
        return saved;
    }
    std::optional<Displaced> displaced = exchange.value().displaced;
    if (!exchange.value().done) {
        // A file system that cannot exchange: the old version keeps a second name while the
        // new one takes its place, and is then looked at as an exchanged one is.
        auto placed = replacement.value().put_in_place_keeping_old();
        if (!placed.ok()) {
            saved.result = Failure{placed.error()};
            return saved;
        }
        displaced = placed.value().displaced;
        // Without second names the path was without a file for a moment, where another
        // program's version could be lost: said once a run.
        if (!placed.value().by_link && !std::exchange(told_saves_less_safe_, true))
            saved.notices.push_back({FileNotice::Kind::saves_less_safe, QString(), {}});
    }
    if (displaced) {
        auto other_version = keep_if_changed_elsewhere(*displaced);
        if (!other_version.ok())
            // Ours is in place and theirs under a temporary name, where the next save tries
            // again to keep it.
            saved.notices.push_back({FileNotice::Kind::changed_elsewhere_not_kept, displaced->path,
                                     other_version.error()});
        else if (other_version.value())
            saved.notices.push_back(
                {FileNotice::Kind::changed_elsewhere_kept, *other_version.value(), {}});
    }
    saved_state_identity_ = replacement.value().identity();
    saved_state_bytes_ = std::move(bytes);
    // The saved state now agrees with the history: a wrap-up's record has done its work.
    if (wrap_up_record_left_ && remove_file(wrap_up_record_path_).ok())
        wrap_up_record_left_ = false;
    if (replacement.value().had_other_names() && !std::exchange(told_of_other_names_, true))
        saved.notices.push_back({FileNotice::Kind::other_names_separated, QString(), {}});
    return saved;
}

// What a save displaced is this run's own last version, or another program's (an edit, a copy
// synchronised from another computer), which is then kept beside the file. The bytes decide,
// never the identity alone: another program's write into the file in place, even one that
// lands while this save looks at its own new file, leaves the identity this run knows. Gives
// where it was kept, if it was.
Result<std::optional<QString>> TaskFiles::keep_if_changed_elsewhere(const Displaced& displaced) {
    // Only touched, or rewritten with the same bytes: nothing to keep. What cannot be read is
    // kept, unseen.
    if (saved_state_identity_.exists) {
        auto dropped = drop_if_holding(displaced, saved_state_bytes_);
        if (!dropped.ok())
            return Failure{dropped.error()};
        if (dropped.value())
            return std::optional<QString>();
    }
    auto kept =
        keep_aside(displaced, saved_state_path_, QStringLiteral("changed-elsewhere"), stamp_());
    if (!kept.ok())
        return Failure{kept.error()};
    return std::optional<QString>(kept.value());
}

// A save cut short (killed after its exchange, say) may have left another program's version
// under a temporary name, where it is in no other file: it is kept aside as one changed
// elsewhere. What is there already, or was this run's own or the killed save's (see SaveNote),
// or holds nothing, is removed.
Result<void> TaskFiles::keep_leftovers(std::vector<FileNotice>& notices) {
    const QStringList leftovers = leftovers_of(saved_state_path_);
    if (leftovers.isEmpty())
        return {};
    const auto there = read_file(saved_state_path_);
    const std::optional<FileIdentity> replacing = SaveNote::left_for(saved_state_path_);
    const bool never_replaced =
        replacing && there.ok() && there.value().identity.same_file(*replacing);
    for (const QString& leftover : leftovers) {
        const auto file = read_file(leftover);
        const bool of_the_save = never_replaced || (replacing && file.ok() &&
                                                    file.value().identity.same_file(*replacing));
        const bool nothing_else =
            !file.ok() || file.value().bytes.empty() || of_the_save ||
            (there.ok() && there.value().exists && file.value().bytes == there.value().bytes) ||
            (saved_state_identity_.exists && file.value().bytes == saved_state_bytes_);
        const Displaced displaced{leftover, file.ok() ? file.value().identity : FileIdentity{}};
        if (nothing_else) {
            drop(displaced);
            continue;
        }
        auto kept =
            keep_aside(displaced, saved_state_path_, QStringLiteral("changed-elsewhere"), stamp_());
        if (!kept.ok()) {
            notices.push_back(
                {FileNotice::Kind::changed_elsewhere_not_kept, leftover, kept.error()});
            return Failure{"another version, in " + leftover.toStdString() +
                           ", could not be kept aside: " + kept.error()};
        }
        notices.push_back({FileNotice::Kind::changed_elsewhere_kept, kept.value(), {}});
    }
    return {};
}

// A wrap-up cut short by a crash finished: the saved state written as it recorded, when the
// history holds its summaries, over the file the wrap-up left there; any other version found
// there is kept aside first. Gives that saved state when it could not be written now, for
// this run to go on from; its record then stays until a save succeeds.
std::optional<SavedState> TaskFiles::finish_interrupted_wrap_up(std::vector<FileNotice>& notices) {
    const auto file = read_file(wrap_up_record_path_);
    if (!file.ok() || !file.value().exists)
        return std::nullopt;
    const auto record = WrapUpRecord::read(file.value().bytes);
    if (!record.ok()) {
        // Kept aside if it can be; if not, the next start meets it again and tries again.
        (void)move_aside(wrap_up_record_path_, QStringLiteral("unreadable"), stamp_());
        return std::nullopt;
    }
    if (history_holds_what_was_filed(record.value())) {
        const auto saved = read_file(saved_state_path_);
        const bool up_to_date = saved.ok() && saved.value().bytes == record.value().saved_state;
        if (!up_to_date)
            return bring_saved_state_up_to_date(record.value(), saved, notices);
    }
    // Either the wrap-up is complete now, or the history was never replaced and the saved
    // state still holds the summaries: the record has nothing more to say.
    if (!remove_file(wrap_up_record_path_).ok())
        wrap_up_record_left_ = true;
    return std::nullopt;
}

// The history the wrap-up put in place is still there, or the history holds what it filed
// (touched since, or replaced by a copy that has it). Unreadable, it is taken as not filed: a
// summary then kept in the saved state may be filed twice, but is never lost.
bool TaskFiles::history_holds_what_was_filed(const WrapUpRecord& record) const {
    const auto history = identify_file(history_path_);
    if (history.ok() && history.value().same_file(record.history))
        return true;
    if (!record.filed)
        return false;
    const auto file = read_file(history_path_);
    if (!file.ok() || !file.value().exists)
        return false;
    const auto holds = holds_filed(file.value().bytes, record.filed->date,
                                   record.filed->entries_before, record.filed->summaries);
    return holds.ok() && holds.value();
}

std::optional<SavedState>
TaskFiles::bring_saved_state_up_to_date(const WrapUpRecord& record,
                                        const Result<FileContent>& saved,
                                        std::vector<FileNotice>& notices) {
    const auto cannot_write = [this, &record, &notices](const std::string& reason) {
        wrap_up_record_left_ = true;
        notices.push_back({FileNotice::Kind::recovery_not_written, QString(), reason});
        if (auto state = SavedState::read(record.saved_state); state.ok())
            return std::optional<SavedState>(std::move(state.value()));
        return std::optional<SavedState>();
    };
    // Not the file the wrap-up left (a backup put back, the other computer's version), or one
    // that cannot be read and so cannot be told apart from one: kept aside before the recorded
    // state takes its place.
    FileIdentity there = saved.ok() ? saved.value().identity : FileIdentity{};
    if (const auto found = identify_file(saved_state_path_); !saved.ok() && found.ok())
        there = found.value();
    const bool left_by_the_wrap_up =
        saved.ok() && (!record.saved_state_before || there.same_file(*record.saved_state_before) ||
                       (!there.exists && !record.saved_state_before->exists));
    std::optional<QString> kept;
    if (!left_by_the_wrap_up && there.exists && QFileInfo(saved_state_path_).isFile()) {
        const QString label =
            saved.ok() ? QStringLiteral("changed-elsewhere") : QStringLiteral("unreadable");
        auto moved = move_aside(saved_state_path_, label, stamp_());
        if (!moved.ok())
            return cannot_write("another version could not be kept aside: " + moved.error());
        kept = moved.value();
    }
    auto written = replace_file(saved_state_path_, record.saved_state);
    if (!written.ok()) {
        // What stands there is the wrap-up's own leftover: the next save replaces it without
        // calling it a change made elsewhere.
        if (saved.ok() && left_by_the_wrap_up) {
            saved_state_identity_ = there;
            saved_state_bytes_ = saved.value().bytes;
        }
        return cannot_write(written.error());
    }
    if (kept && saved.ok())
        notices.push_back({FileNotice::Kind::recovery_kept_other, *kept, {}});
    else if (kept)
        notices.push_back({FileNotice::Kind::recovery_kept_unreadable, *kept, saved.error()});
    if (!remove_file(wrap_up_record_path_).ok())
        wrap_up_record_left_ = true;
    return std::nullopt; // load() reads the file, now this run's own
}

TaskFiles::Filed TaskFiles::file_the_day(const std::string& date,
                                         const std::vector<std::string>& summaries,
                                         const std::vector<Task>& queue) {
    Filed filed;
    const auto history_before = file_in_history(date, summaries, queue, filed);
    if (!history_before.ok())
        return filed; // nothing changed
    Saved saved = save(SavedState{queue, {}});
    filed.notices.insert(filed.notices.end(), saved.notices.begin(), saved.notices.end());
    if (saved.result.ok())
        return filed;
    // The saved state could not follow the history. Putting the history back makes the two
    // agree again; when even that fails, the summaries stay filed, and the record of the
    // wrap-up makes sure the saved state drops them before anything could file them again.
    filed.reason = saved.result.error();
    const FileContent& before = history_before.value();
    const bool restored = before.exists ? replace_file(history_path_, before.bytes).ok()
                                        : remove_file(history_path_).ok();
    if (!restored) {
        filed.outcome = Filed::Outcome::filed_saved_state_behind;
        return filed;
    }
    if (remove_file(wrap_up_record_path_).ok())
        wrap_up_record_left_ = false;
    filed.outcome = Filed::Outcome::saved_state_not_written;
    return filed;
}

// Files the summaries under the date, leaving the record of a wrap-up in progress (see
// WrapUpRecord) for the saved state to follow. Gives the history as it was.
Result<FileContent> TaskFiles::file_in_history(const std::string& date,
                                               const std::vector<std::string>& summaries,
                                               const std::vector<Task>& queue, Filed& filed) {
    const auto fail = [&filed](Filed::Outcome outcome, const std::string& reason) {
        filed.outcome = outcome;
        filed.reason = reason;
        return Failure{reason};
    };
    auto history_before = read_file(history_path_);
    if (!history_before.ok())
        return fail(Filed::Outcome::history_unreadable, history_before.error());
    const std::string_view old_bytes = history_before.value().exists
                                           ? std::string_view(history_before.value().bytes)
                                           : std::string_view("{}");

    // A file the program wrote itself is extended in place; anything else is read and written
    // again in full.
    std::size_t entries_before = 0;
    std::optional<std::string> bytes =
        file_in_written_form(old_bytes, date, summaries, &entries_before);
    if (!bytes) {
        auto history = History::read(old_bytes);
        if (!history.ok())
            return fail(Filed::Outcome::history_unreadable, history.error());
        entries_before = history.value().entries_under(date);
        if (auto added = history.value().file(date, summaries); !added.ok())
            return fail(Filed::Outcome::other_value_under_date, added.error());
        bytes = history.value().write();
    }
    if (bytes->size() > max_data_file_size)
        return fail(Filed::Outcome::history_too_large,
                    "it would be larger than " + std::to_string(max_data_file_size >> 20) + " MB");

    auto replacement = Replacement::write_aside(history_path_, *bytes);
    if (!replacement.ok())
        return fail(Filed::Outcome::history_not_written, replacement.error());
    const auto saved_state_now = identify_file(saved_state_path_);
    const WrapUpRecord record{replacement.value().identity(), SavedState{queue, {}}.write(),
                              saved_state_now.ok() ? std::optional(saved_state_now.value())
                                                   : std::nullopt,
                              WrapUpRecord::Filed{date, entries_before, summaries}};
    if (auto recorded = replace_file(wrap_up_record_path_, record.write()); !recorded.ok())
        return fail(Filed::Outcome::record_not_written, recorded.error());
    if (auto placed = replacement.value().put_in_place(); !placed.ok()) {
        // The history was not replaced: a record left behind names one that never took its
        // place, and the next start drops it.
        (void)remove_file(wrap_up_record_path_);
        return fail(Filed::Outcome::history_not_written, placed.error());
    }
    wrap_up_record_left_ = true;
    return history_before;
}
