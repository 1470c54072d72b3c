// The JSON reader against the grammar of JSON, case by case: what it accepts and the values it
// hands on, what it refuses and why, and what it does where the grammar leaves the choice to
// each parser. Each case is read whole and again one byte at a time, as a file may arrive.
#include "storage/json_reader.h"

#include <QTest>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A literal's bytes, NUL bytes included.
template <std::size_t N> QByteArray raw(const char (&bytes)[N]) {
    return QByteArray(bytes, static_cast<qsizetype>(N - 1));
}

std::string bytes_of(const QByteArray& array) {
    return std::string(array.constData(), static_cast<std::size_t>(array.size()));
}

// Spells what the reader hands on as compact JSON with texts unescaped, so that a case states
// the exact values it expects: numbers as the reader spells them, texts as their raw bytes.
class Recorder final : public JsonHandler {
public:
    bool begin_object() override { return open('{'); }
    bool name(std::string& name) override {
        before_value();
        out += '"' + name + "\":";
        after_name_ = true;
        return true;
    }
    bool end_object() override { return close('}'); }
    bool begin_array() override { return open('['); }
    bool end_array() override { return close(']'); }
    bool text(std::string& text) override { return put('"' + text + '"'); }
    bool number(const JsonNumber& number) override {
        // A whole value, where one is given, must be the number the text spells.
        if (number.whole && std::to_string(*number.whole) != number.text)
            return put(number.text + "<whole " + std::to_string(*number.whole) + ">");
        return put(number.text);
    }
    bool boolean(bool value) override { return put(value ? "true" : "false"); }
    bool null() override { return put("null"); }

    std::string out;

private:
    void before_value() {
        if (after_name_) {
            after_name_ = false;
            return;
        }
        if (!firsts_.empty()) {
            if (!firsts_.back())
                out += ',';
            firsts_.back() = false;
        }
    }
    bool put(const std::string& value) {
        before_value();
        out += value;
        return true;
    }
    bool open(char bracket) {
        put(std::string(1, bracket));
        firsts_.push_back(true);
        return true;
    }
    bool close(char bracket) {
        firsts_.pop_back();
        out += bracket;
        return true;
    }

    std::vector<bool> firsts_; // for each open array or object: nothing in it yet
    bool after_name_ = false;
};

// A source that hands over one byte per piece: every boundary the reader must carry a
// character, an escape, a number or a byte-order mark across.
class OneByteAtATime final : public ByteSource {
public:
    explicit OneByteAtATime(std::string_view bytes)
        : bytes_(bytes) {}
    Result<std::string_view> next_piece() override {
        const std::string_view piece = bytes_.substr(0, 1);
        bytes_.remove_prefix(piece.size());
        return piece;
    }

private:
    std::string_view bytes_;
};

Result<std::string> recorded(ByteSource& source) {
    Recorder recorder;
    if (auto read = read_json(source, recorder); !read.ok())
        return Failure{read.error()};
    return recorder.out;
}

QByteArray nested_arrays(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

QByteArray nested_objects(int depth) {
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes += "{\"a\":";
    return bytes + "1" + QByteArray(depth, '}');
}

} // namespace

// Each table: the document's bytes, and either the values the reader hands on (reason empty)
// or words of the reason it gives for refusing it.
class TestJsonConformance : public QObject {
    Q_OBJECT

private slots:
    void accepts_data() {
        columns();
        // Any value may stand at the top, not only an object or an array.
        accepted("value: object", "{\"a\":1}");
        accepted("value: array", "[1,\"a\"]");
        accepted("value: empty object", "{}");
        accepted("value: empty array", "[]");
        accepted("value: text", "\"a\"");
        accepted("value: number", "5");
        accepted("value: true", "true");
        accepted("value: false", "false");
        accepted("value: null", "null");
        accepted("value: every kind nested", "{\"o\":{\"a\":[[],{},\"\",0,true,false,null]}}");
        accepted("value: empty name", "{\"\":1}");
        // A long text is refused early only when it breaks: its escaped quotes and backslashes
        // do not end it.
        const QByteArray long_text = QByteArray("ab\\\"\\\\").repeated(2000);
        QTest::newRow("value: long text, escaped quotes")
            << "[\"" + long_text + "\"]" << "[\"" + QByteArray("ab\"\\").repeated(2000) + "\"]"
            << QString();

        // Space, tab, line feed and carriage return, before and after every token.
        QTest::newRow("white space: the four around every token")
            << raw(" \t\n\r{ \t\n\r\"a\" \t\n\r: \t\n\r[ \t\n\r1 \t\n\r, \t\n\r2 \t\n\r] \t\n\r} "
                   "\t\n\r")
            << raw("{\"a\":[1,2]}") << QString();
        QTest::newRow("white space: inside a text is kept")
            << raw("\"  a \"") << raw("\"  a \"") << QString();

        accepted("number: zero", "0");
        accepted("number: negative", "-12");
        accepted("number: fraction", "0.5", "0.5");
        accepted("number: negative fraction", "-0.25", "-0.25");
        accepted("number: exponent", "1e2", "100.0");
        accepted("number: capital exponent", "1E2", "100.0");
        accepted("number: exponent with plus", "1e+2", "100.0");
        accepted("number: negative exponent", "1e-5", "1e-05");
        accepted("number: fraction and exponent", "1.5e3", "1500.0");
        accepted("number: exponent with leading zeros", "1e007", "10000000.0");
        accepted("number: zero with exponent", "0e0", "0.0");
        accepted("number: negative zero fraction", "-0.0", "-0.0");
        accepted("number: largest double", "1.7976931348623157e308", "1.7976931348623157e+308");
        accepted("number: smallest subnormal double", "5e-324", "5e-324");
        accepted("number: largest 64-bit", "9223372036854775807");
        accepted("number: smallest 64-bit", "-9223372036854775808");
        accepted("number: largest unsigned 64-bit", "18446744073709551615");

        accepted("text: empty", "\"\"");
        accepted("text: quote and backslash escapes", "\"\\\"\\\\\"", "\"\"\\\"");
        accepted("text: solidus escaped and not", "\"\\//\"", "\"//\"");
        accepted("text: control escapes", "\"\\b\\f\\n\\r\\t\"", "\"\b\f\n\r\t\"");
        accepted("text: \\u escape of ASCII", "\"\\u0041\"", "\"A\"");
        accepted("text: \\u escapes, two and three UTF-8 bytes", "\"\\u00e9\\u20AC\"",
                 "\"\xc3\xa9\xe2\x82\xac\"");
        accepted("text: \\u escape of a control character", "\"\\u001f\"", "\"\x1f\"");
        accepted("text: surrogate pair", "\"\\uD83D\\uDE00\"", "\"\xf0\x9f\x98\x80\"");
        accepted("text: surrogate pair, mixed case", "\"\\ud83d\\uDe00\"", "\"\xf0\x9f\x98\x80\"");
        accepted("text: last code point as a pair", "\"\\uDBFF\\uDFFF\"", "\"\xf4\x8f\xbf\xbf\"");
        accepted("text: DEL raw", "\"\x7f\"");
        // The edges of each length of UTF-8 sequence, and either side of the surrogates.
        accepted("text: UTF-8 U+0080 and U+07FF", "\"\xc2\x80\xdf\xbf\"");
        accepted("text: UTF-8 U+0800 and U+FFFF", "\"\xe0\xa0\x80\xef\xbf\xbf\"");
        accepted("text: UTF-8 U+D7FF and U+E000", "\"\xed\x9f\xbf\xee\x80\x80\"");
        accepted("text: UTF-8 U+10000 and U+10FFFF", "\"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\"");
        accepted("text: UTF-8 in a name", "{\"caf\xc3\xa9\":1}");

        accepted("structure: several members", "{\"a\":1,\"b\":[2,3],\"c\":{}}");
        accepted("structure: arrays in arrays", "[[[]],[[1]]]");
        accepted("structure: same name in sibling objects", "[{\"a\":1},{\"a\":2}]");
        accepted("structure: same name at different depths", "{\"a\":{\"a\":1}}");
    }
    void accepts() { check(); }

    void refuses_data() {
        columns();
        const QString syntax("not valid JSON");

        // Only the four are white space, and they are not allowed inside a token.
        refused("white space: form feed", "\f[]", syntax);
        refused("white space: vertical tab", "[\v1]", syntax);
        refused("white space: no-break space", "[1\xc2\xa0]", syntax);
        refused("white space: line separator", "\xe2\x80\xa8[]", syntax);
        refused("white space: form feed after the value", "[]\f", syntax);
        refused("white space: inside a literal", "tr ue", syntax);
        refused("white space: inside a number", "[1 2]", syntax);

        refused("literal: capitalised", "True", syntax);
        refused("literal: cut short", "nul", syntax);
        refused("literal: run on", "nulls", syntax);
        refused("literal: not JSON", "undefined", syntax);
        refused("literal: NaN", "NaN", syntax);
        refused("literal: Infinity", "-Infinity", syntax);

        refused("number: leading zero", "01", syntax);
        refused("number: negative leading zero", "-01", syntax);
        refused("number: plus sign", "+1", syntax);
        refused("number: minus alone", "-", syntax);
        refused("number: two minus signs", "--1", syntax);
        refused("number: no digit before the point", ".5", syntax);
        refused("number: no digit after the point", "1.", syntax);
        refused("number: point before exponent", "1.e5", syntax);
        refused("number: exponent without digits", "1e", syntax);
        refused("number: exponent sign without digits", "1e+", syntax);
        refused("number: two points", "1.5.5", syntax);
        refused("number: hexadecimal", "0x10", syntax);
        refused("number: fraction in the exponent", "1e1.5", syntax);

        refused("text: unknown escape", "\"\\x41\"", syntax);
        refused("text: single quote escape", "\"\\'\"", syntax);
        refused("text: capital U escape", "\"\\U0041\"", syntax);
        refused("text: \\u with three digits", "\"\\u041\"", syntax);
        refused("text: \\u with a non-hex digit", "\"\\u00G1\"", syntax);
        refused("text: backslash at the end", "\"\\", syntax);
        refused("text: unterminated", "\"abc", syntax);
        refused("text: single quotes", "'a'", syntax);
        refused("text: raw U+0001", "\"\x01\"", syntax);
        refused("text: raw tab", "\"\t\"", syntax);
        refused("text: raw line feed", "\"a\nb\"", syntax);
        refused("text: raw U+001F", "\"\x1f\"", syntax);
        // UTF-8 as RFC 3629 has it: shortest form, no surrogates, nothing past U+10FFFF.
        refused("UTF-8: overlong two bytes", "\"\xc0\x80\"", syntax);
        refused("UTF-8: overlong two bytes, C1", "\"\xc1\xbf\"", syntax);
        refused("UTF-8: overlong three bytes", "\"\xe0\x9f\xbf\"", syntax);
        refused("UTF-8: overlong four bytes", "\"\xf0\x8f\xbf\xbf\"", syntax);
        refused("UTF-8: encoded high surrogate", "\"\xed\xa0\x80\"", syntax);
        refused("UTF-8: encoded low surrogate", "\"\xed\xbf\xbf\"", syntax);
        refused("UTF-8: encoded surrogate pair", "\"\xed\xa0\xbd\xed\xb8\x80\"", syntax);
        refused("UTF-8: past U+10FFFF", "\"\xf4\x90\x80\x80\"", syntax);
        refused("UTF-8: lead byte F5", "\"\xf5\x80\x80\x80\"", syntax);
        refused("UTF-8: byte FF", "\"\xff\"", syntax);
        refused("UTF-8: lone continuation byte", "\"\x80\"", syntax);
        refused("UTF-8: sequence cut short", "\"\xe2\x82\"", syntax);
        refused("UTF-8: sequence cut by the end", "\"\xc3", syntax);
        refused("UTF-8: in a name", "{\"\xc0\xae\":1}", syntax);
        refused("UTF-8: outside a text", "[\xc3\xa9]", syntax);

        refused("structure: empty document", "", syntax);
        refused("structure: white space only", " \t\n\r", syntax);
        refused("structure: two values", "1 2", syntax);
        refused("structure: two objects", "{}{}", syntax);
        refused("structure: text after the value", "[] x", syntax);
        refused("structure: comma after the value", "[],", syntax);
        refused("structure: line comment", "[] // c", syntax);
        refused("structure: block comment", "/* c */ []", syntax);
        refused("structure: trailing comma in an array", "[1,]", syntax);
        refused("structure: trailing comma in an object", "{\"a\":1,}", syntax);
        refused("structure: leading comma", "[,1]", syntax);
        refused("structure: double comma", "[1,,2]", syntax);
        refused("structure: comma alone", "[,]", syntax);
        refused("structure: missing comma", "[\"a\" \"b\"]", syntax);
        refused("structure: missing comma between members", "{\"a\":1 \"b\":2}", syntax);
        refused("structure: missing colon", "{\"a\" 1}", syntax);
        refused("structure: equals for colon", "{\"a\"=1}", syntax);
        refused("structure: name without value", "{\"a\":}", syntax);
        refused("structure: name alone", "{\"a\"}", syntax);
        refused("structure: unquoted name", "{a:1}", syntax);
        refused("structure: number as name", "{1:1}", syntax);
        refused("structure: array as name", "{[]:1}", syntax);
        refused("structure: unclosed array", "[1", syntax);
        refused("structure: unclosed object", "{\"a\":1", syntax);
        refused("structure: unclosed after a comma", "[1,", syntax);
        refused("structure: array closed as object", "[}", syntax);
        refused("structure: object closed as array", "{]", syntax);
        refused("structure: one close too many", "[1]]", syntax);
        refused("structure: close alone", "}", syntax);

        // A NUL is never JSON; the reader names it, wherever it stands.
        refused("NUL: alone", "\0", "NUL byte");
        refused("NUL: before the value", "\0[]", "NUL byte");
        refused("NUL: after the value", "[]\0", "NUL byte");
        refused("NUL: inside a text", "[\"a\0b\"]", "NUL byte");
        refused("NUL: hiding text that would be refused", "[1]\0[", "NUL byte");

        // A long text that breaks is refused as a short one is, in words of its own.
        const QByteArray long_text(5000, 'a');
        refused("text: long, unterminated", "[\"" + long_text, "never ends");
        refused("text: long, raw line feed", "[\"" + long_text + "\nb\"]", "U+000A");
        refused("text: long, cut by a NUL", "[\"" + long_text + QByteArray("\0\"]", 3), "NUL byte");
    }
    void refuses() { check(); }

    // Where RFC 8259 lets parsers differ, what this reader does. The data files are written
    // by this program; a case it would not write is taken as damage rather than guessed at,
    // unless its meaning is plain.
    void decides_where_parsers_may_differ_data() {
        columns();
        // A byte-order mark may be ignored; the files are pure ASCII, so one means an
        // editor elsewhere rewrote the file.
        refused("byte-order mark", "\xef\xbb\xbf{}", "byte-order mark");
        refused("byte-order mark after white space", " \xef\xbb\xbf{}", "not valid JSON");
        accepted("U+FEFF inside a text is a character", "\"\xef\xbb\xbf\"");

        // Repeated names: which value wins is left open, so neither does.
        refused("name twice", "{\"a\":1,\"a\":2}", "\"a\" stands twice");
        refused("name twice, same value", "{\"a\":1,\"a\":1}", "\"a\" stands twice");
        refused("name twice, spelled with an escape", "{\"ab\":1,\"a\\u0062\":2}",
                "\"ab\" stands twice");
        refused("empty name twice", "{\"\":1,\"\":2}", "\"\" stands twice");
        refused("name twice in a nested object", "[{\"b\":{\"a\":1,\"x\":0,\"a\":2}}]",
                "\"a\" stands twice");
        // Names compare as code points: canonically equivalent spellings are two names.
        accepted("names equal only once normalised", "{\"\xc3\xa9\":1,\"e\xcc\x81\":2}");

        // Nesting: 512 levels, far beyond the data files' three.
        QTest::newRow("512 arrays deep") << nested_arrays(512) << nested_arrays(512) << QString();
        QTest::newRow("513 arrays deep")
            << nested_arrays(513) << QByteArray() << QString("nested deeper than 512");
        QTest::newRow("513 objects deep")
            << nested_objects(513) << QByteArray() << QString("nested deeper than 512");

        // Numbers: a double's range, whole numbers of any size kept as written.
        refused("number past a double's range", "1e400", "\"1e400\" is too large");
        refused("negative number past a double's range", "[-1e400]", "\"-1e400\" is too large");
        refused("whole number of 310 digits", QByteArray("1") + QByteArray(309, '0'), "too large");
        accepted("number below a double's range reads as zero", "1e-400", "0.0");
        accepted("negative number below the range reads as negative zero", "-1e-400", "-0.0");
        accepted("digits past a double's precision are rounded", "3.14159265358979323846264338",
                 "3.141592653589793");
        accepted("whole number past 64 bits kept as written", "18446744073709551616");
        accepted("negative whole number past 64 bits kept as written", "-9223372036854775809");
        // -0 without a point or exponent is a whole number, and whole zero has no sign.
        accepted("negative zero as a whole number", "-0", "0");

        // Escapes: the grammar allows any \u escape; lone surrogates name no character.
        refused("lone high surrogate", "\"\\uD800\"", "not valid JSON");
        refused("lone low surrogate", "\"\\uDFFF\"", "not valid JSON");
        refused("high surrogate then a letter", "\"\\uD83Da\"", "not valid JSON");
        refused("high surrogate then a non-surrogate escape", "\"\\uD800\\u0041\"",
                "not valid JSON");
        refused("two high surrogates", "\"\\uD800\\uD800\"", "not valid JSON");
        refused("surrogates in the wrong order", "\"\\uDE00\\uD83D\"", "not valid JSON");
        // An escaped NUL is a character of the text, unlike a raw NUL byte.
        QTest::newRow("escaped NUL") << raw("\"a\\u0000b\"") << raw("\"a\0b\"") << QString();
        // Noncharacters are code points all the same.
        accepted("noncharacters escaped", "\"\\uFFFE\\uFDD0\"", "\"\xef\xbf\xbe\xef\xb7\x90\"");
        accepted("noncharacter raw", "\"\xef\xbf\xbf\"");
    }
    void decides_where_parsers_may_differ() { check(); }

private:
    static void columns() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QString>("reason");
    }
    // A case whose values are spelled as written, or differently.
    template <std::size_t N> static void accepted(const char* name, const char (&bytes)[N]) {
        QTest::newRow(name) << raw(bytes) << raw(bytes) << QString();
    }
    template <std::size_t N, std::size_t M>
    static void accepted(const char* name, const char (&bytes)[N], const char (&values)[M]) {
        QTest::newRow(name) << raw(bytes) << raw(values) << QString();
    }
    template <std::size_t N>
    static void refused(const char* name, const char (&bytes)[N], const QString& reason) {
        QTest::newRow(name) << raw(bytes) << QByteArray() << reason;
    }
    static void refused(const char* name, const QByteArray& bytes, const QString& reason) {
        QTest::newRow(name) << bytes << QByteArray() << reason;
    }

    static void check() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, values);
        QFETCH(QString, reason);
        const std::string document = bytes_of(bytes);
        BytesInMemory whole(document);
        OneByteAtATime pieces(document);
        ByteSource* const sources[] = {&whole, &pieces};
        for (ByteSource* source : sources) {
            const char* how = source == &whole ? "read whole" : "read a byte at a time";
            const auto read = recorded(*source);
            if (reason.isEmpty()) {
                QVERIFY2(read.ok(), qPrintable(QString("%1: %2").arg(
                                        how, QString::fromStdString(read.error()))));
                QCOMPARE(QByteArray::fromStdString(read.value()), values);
            } else {
                QVERIFY2(!read.ok(), how);
                QVERIFY2(
                    QString::fromStdString(read.error()).contains(reason),
                    qPrintable(QString("%1: %2").arg(how, QString::fromStdString(read.error()))));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonConformance)
#include "test_json_conformance.moc"
