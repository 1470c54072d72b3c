/*
 * Writes the record of a wrap-up as one JSON object and reads it back, so that TaskFiles can
 * finish the wrap-up at the next start. Writing appends the members by hand, with identities and
 * counts as JSON strings. Reading hands the bytes to read_document, whose events reach
 * RecordReader; it remembers the last member name and stores the text that follows into the
 * record. Anything it does not expect is refused, and a record that TaskFiles cannot read is not
 * acted on.
 */
#include "storage/wrap_up_record.h"

#include "storage/json_reader.h"
#include "storage/json_writer.h"

#include <charconv>

namespace {

// "2049:1234567:3540501:1765792800123456789": the numbers of a FileIdentity, as one text so
// that no number needs to fit a JSON reader's integers; "" for no file.
std::string identity_text(const FileIdentity& identity) {
    if (!identity.exists)
        return {};
    return std::to_string(identity.device) + ':' + std::to_string(identity.inode) + ':' +
           std::to_string(identity.size) + ':' + std::to_string(identity.modified_ns);
}

// Takes one number off the front, with the colon after it, so that calls can be chained:
// "2049:1234567" gives 2049 and leaves "1234567". Empty text or a number too large for the type
// fails and leaves the text as it was.
template <typename Number> bool take_number(std::string_view& text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty() && text.front() == ':')
        text.remove_prefix(1);
    return true;
}

// The order must match identity_text. With three numbers the fourth call meets empty text and
// fails; with five, the text left over fails the last test. A failure can leave the identity
// partly filled, so callers must refuse the record.
bool parse_identity(std::string_view text, FileIdentity& identity) {
    if (text.empty())
        return true; // no file
    identity.exists = true;
    return take_number(text, identity.device) && take_number(text, identity.inode) &&
           take_number(text, identity.size) && take_number(text, identity.modified_ns) &&
           text.empty();
}

// {"history": "<identity>", "saved_state": "<bytes>", "saved_state_before": "<identity>",
// "filed_date": "<date>", "filed_after": "<count>", "filed": ["<summary>", ...]}, the members
// after the first two left out by earlier versions; nothing else.
class RecordReader final : public JsonHandler {
public:
    explicit RecordReader(WrapUpRecord& record)
        : record_(record) {}

    bool begin_object() override {
        // The depth is never counted down, so it stays 1 after the outer object opens and a second
        // or nested object is refused.
        return (depth_++ == 0 && !in_filed_) || refuse("it holds an object");
    }
    bool name(std::string& name) override {
        name_ = std::move(name);
        return true;
    }
    bool end_object() override { return true; }
    bool begin_array() override {
        if (depth_ != 1 || in_filed_ || name_ != "filed")
            return refuse("it holds an array");
        // A repeated "filed" replaces the earlier list instead of adding to it.
        filed().summaries.clear();
        return in_filed_ = true;
    }
    bool end_array() override {
        in_filed_ = false;
        return true;
    }
    bool text(std::string& text) override {
        // Tested before the names, because name_ is still "filed" for every string in the array.
        if (in_filed_) {
            filed().summaries.push_back(std::move(text));
            return true;
        }
        if (depth_ != 1)
            return refuse("its content is not a JSON object");
        if (name_ == "filed_date") {
            filed().date = std::move(text);
            return true;
        }
        if (name_ == "filed_after") {
            std::string_view number = text;
            return (take_number(number, filed().entries_before) && number.empty()) ||
                   refuse("its count of entries is damaged");
        }
        if (name_ == "history") {
            // parse_identity takes empty text as no file, but a record must name the history it
            // belongs to, so empty is refused here first.
            found_history_ = !text.empty() && parse_identity(text, record_.history);
            return found_history_ || refuse("its history identity is damaged");
        }
        if (name_ == "saved_state") {
            record_.saved_state = std::move(text);
            return found_saved_state_ = true;
        }
        if (name_ == "saved_state_before") {
            // Made even for empty text: "there was no file" then differs from a record without
            // this member, where TaskFiles assumes that the file it finds is the one the wrap-up
            // left.
            record_.saved_state_before.emplace();
            return parse_identity(text, *record_.saved_state_before) ||
                   refuse("its saved state's identity is damaged");
        }
        return refuse("it holds an unknown member");
    }
    bool number(const JsonNumber&) override { return refuse("it holds a number"); }
    bool boolean(bool) override { return refuse("it holds true or false"); }
    bool null() override { return refuse("it holds null"); }

    bool complete() const { return found_history_ && found_saved_state_; }

private:
    // Whichever of the three filing members comes first creates the part they share, so their
    // order does not matter.
    WrapUpRecord::Filed& filed() {
        if (!record_.filed)
            record_.filed.emplace();
        return *record_.filed;
    }

    WrapUpRecord& record_;
    int depth_ = 0;
    std::string name_;
    bool found_history_ = false;
    bool found_saved_state_ = false;
    bool in_filed_ = false;
};

} // namespace

std::string WrapUpRecord::write() const {
    std::string out = "{\"history\": ";
    append_json_string(out, identity_text(history));
    out += ", \"saved_state\": ";
    append_json_string(out, saved_state);
    if (saved_state_before) {
        out += ", \"saved_state_before\": ";
        append_json_string(out, identity_text(*saved_state_before));
    }
    if (filed) {
        out += ", \"filed_date\": ";
        append_json_string(out, filed->date);
        out += ", \"filed_after\": ";
        // Written as text because the reader refuses JSON numbers.
        append_json_string(out, std::to_string(filed->entries_before));
        out += ", \"filed\": [";
        for (std::size_t i = 0; i < filed->summaries.size(); ++i) {
            if (i > 0)
                out += ", ";
            append_json_string(out, filed->summaries[i]);
        }
        out += ']';
    }
    out += '}';
    return out;
}

Result<WrapUpRecord> WrapUpRecord::read(std::string_view bytes) {
    WrapUpRecord record;
    RecordReader reader(record);
    auto read = read_document(bytes, reader, record);
    // "{}" parses without error yet names no history or saved state. A parse failure keeps its own
    // reason.
    if (read.ok() && !reader.complete())
        return Failure{"a member is missing"};
    return read;
}
