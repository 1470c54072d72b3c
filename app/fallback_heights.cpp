/*
 * Works out how tall a line may become when other faces draw the characters a font lacks.
 * fallback_reach gathers those characters and hands them to reach_of_faces, which goes through
 * fontconfig's faces, takes each that holds at least one of them, and keeps the largest ascent and
 * descent. A face's heights come from its file's tables through face_heights, or from Qt's metrics
 * when the file gives none. Two static hashes keep results between calls: one per face in font
 * units, one per font, dpi and text in pixels.
 */
#include "app/fallback_heights.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// A face's heights in its own units: the largest of those its tables declare, since the text
// engine may take any of them (the horizontal header's, or OS/2's typographic or Windows
// ones).
struct FaceHeights {
    // Never 0 in a value that read_sfnt_heights returns, since reach_of_faces divides by it.
    int units_per_em = 0;
    int ascent = 0;
    // Kept as a positive distance below the baseline: an hhea descent of -120 is stored as 120.
    int descent = 0;
};

// Gives exactly `size` bytes or nothing, so that the fixed offsets read from the result stay
// inside it even when the file ends early.
std::optional<QByteArray> read_at(QFile& file, qint64 offset, qint64 size) {
    if (!file.seek(offset))
        return std::nullopt;
    QByteArray bytes = file.read(size);
    if (bytes.size() != size)
        return std::nullopt;
    return bytes;
}

quint16 u16(const QByteArray& bytes, int at) {
    return qFromBigEndian<quint16>(bytes.constData() + at);
}
qint16 s16(const QByteArray& bytes, int at) {
    return qFromBigEndian<qint16>(bytes.constData() + at);
}
quint32 u32(const QByteArray& bytes, int at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// Reads the few bytes of an OpenType or TrueType file (or collection) that hold a face's
// heights; nothing for other formats.
std::optional<FaceHeights> read_sfnt_heights(const QString& path, int index) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto header = read_at(file, 0, 16);
    if (!header)
        return std::nullopt;
    qint64 face_offset = 0;
    if (header->startsWith("ttcf")) {
        // A collection lists its faces' offsets from byte 12, four bytes each, so index 2 is read
        // at byte 20. The count at byte 8 bounds the index.
        if (index < 0 || static_cast<quint32>(index) >= u32(*header, 8))
            return std::nullopt;
        const auto entry = read_at(file, 12 + 4 * qint64(index), 4);
        if (!entry)
            return std::nullopt;
        face_offset = u32(*entry, 0);
    }
    const auto directory_head = read_at(file, face_offset, 12);
    if (!directory_head)
        return std::nullopt;
    const quint32 version = u32(*directory_head, 0);
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565)
        return std::nullopt;
    const int tables = u16(*directory_head, 4);
    const auto directory = read_at(file, face_offset + 12, 16 * qint64(tables));
    if (!directory)
        return std::nullopt;
    // Directory offsets count from the start of the file, even for a face inside a collection, so
    // face_offset is not added to them. A table shorter than `size` counts as absent.
    const auto table = [&](const char* tag, qint64 size) -> std::optional<QByteArray> {
        for (int at = 0; at < directory->size(); at += 16)
            if (std::memcmp(directory->constData() + at, tag, 4) == 0 &&
                u32(*directory, at + 12) >= size)
                return read_at(file, u32(*directory, at + 8), size);
        return std::nullopt;
    };
    const auto head = table("head", 20);
    const auto hhea = table("hhea", 8);
    if (!head || !hhea || u16(*head, 18) == 0)
        return std::nullopt;
    FaceHeights heights;
    heights.units_per_em = u16(*head, 18);
    heights.ascent = s16(*hhea, 4);
    heights.descent = -s16(*hhea, 6);
    // This table is optional; without it the horizontal header's values stand. Its typographic
    // descent is signed and its Windows one is not, so only the first is negated: -120 in hhea,
    // -200 and 250 here give 250.
    if (const auto os2 = table("OS/2", 78)) {
        heights.ascent = std::max({heights.ascent, int(s16(*os2, 68)), int(u16(*os2, 74))});
        heights.descent = std::max({heights.descent, -int(s16(*os2, 70)), int(u16(*os2, 76))});
    }
    return heights;
}

struct FaceKey {
    QString path;
    int index;
    friend bool operator==(const FaceKey&, const FaceKey&) = default;
};
size_t qHash(const FaceKey& key, size_t seed) { return qHashMulti(seed, key.path, key.index); }

// Each face is read once for the process, whichever lists and sizes ask.
const std::optional<FaceHeights>& face_heights(const FaceKey& face) {
    // A failed read is remembered too, as an empty optional, so a file in another format is not
    // opened again. A later insertion may move the entries, so a returned reference is good only
    // until the next call.
    static QHash<FaceKey, std::optional<FaceHeights>> read;
    const auto found = read.constFind(face);
    if (found != read.constEnd())
        return *found;
    return *read.insert(face, read_sfnt_heights(face.path, face.index));
}

QString pattern_string(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// A face in another format (Type 1, bitmaps), as the text engine itself loads it.
LineReach measured_by_qt(const QFont& font, const QString& family) {
    QFont face = font;
    face.setFamilies({family});
    face.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetricsF metrics(face);
    return {std::ceil(metrics.ascent()), std::ceil(metrics.descent())};
}

LineReach reach_of_faces(const QFont& font, const QList<uint>& lacking, qreal dpi) {
    LineReach reach;
    // A pixel size wins over a point size. 10 points at 96 dpi give 13.33, rounded up to 14; a
    // face with 880 of 1000 units above the baseline then reaches 12.32, so 13.
    const qreal pixels =
        std::ceil(font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72);
    for (const FcSetName set_name : {FcSetSystem, FcSetApplication}) {
        // The set and its patterns belong to fontconfig and are not freed here. It may be null,
        // which the loop's condition covers.
        FcFontSet* set = FcConfigGetFonts(nullptr, set_name);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* pattern = set->fonts[i];
            FcCharSet* characters = nullptr;
            if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &characters) != FcResultMatch)
                continue;
            const bool holds_one = std::any_of(lacking.begin(), lacking.end(), [&](uint c) {
                return FcCharSetHasChar(characters, c);
            });
            if (!holds_one)
                continue;
            int index = 0;
            FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
            // A copy, so that GCC 14 need not wonder whether it points into the temporary key.
            const std::optional<FaceHeights> heights =
                face_heights({pattern_string(pattern, FC_FILE), index & 0xFFFF});
            LineReach face;
            if (heights) {
                face.ascent = std::ceil(heights->ascent * pixels / heights->units_per_em);
                face.descent = std::ceil(heights->descent * pixels / heights->units_per_em);
            } else {
                face = measured_by_qt(font, pattern_string(pattern, FC_FAMILY));
            }
            // Each direction is raised by itself, so the two results may come from different
            // faces.
            reach.ascent = std::max(reach.ascent, face.ascent);
            reach.descent = std::max(reach.descent, face.descent);
        }
    }
    return reach;
}

} // namespace

LineReach fallback_reach(const QFont& font, const QString& text, qreal dpi) {
    static QHash<std::pair<QString, QString>, LineReach> found;
    const auto key = std::pair(font.key() + QLatin1Char('@') + QString::number(dpi), text);
    if (const auto known = found.constFind(key); known != found.constEnd())
        return *known;

    // The font's own face, not its stand-ins: asking the font whether it can draw a character
    // would look for them.
    const QRawFont own = QRawFont::fromFont(font);
    // Whole code points are tested, so a surrogate pair is asked about once. If the raw font is
    // invalid every character counts as lacking, which can raise the result but not lower it.
    QList<uint> lacking;
    for (const uint c : text.toUcs4())
        if (!own.isValid() || !own.supportsCharacter(c))
            lacking << c;
    const LineReach reach = lacking.isEmpty() ? LineReach{} : reach_of_faces(font, lacking, dpi);
    found.insert(key, reach);
    return reach;
}
