// The committed pictures are exactly what the drawing program makes, and the button pictures
// are 16-colour BMP files with the sixteen button greys.
#include "files.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

// Sorting by name gives both folders the same order, so the lists can be compared directly.
// Subfolders are not listed.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Reads four bytes, lowest first, by starting at the highest. Bytes 76 03 00 00 (hex) give 0, 0, 3
// and then 0x376, which is 886. The cast to unsigned char keeps bytes from 0x80 up from turning
// negative. The caller must make sure that at + 3 is within the string.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

unsigned U16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

constexpr std::array<unsigned char, 16> Greys = {0x52, 0x62, 0x7F, 0x8C, 0x94, 0x9C, 0xA5, 0xAD,
                                                 0xB5, 0xBD, 0xC6, 0xCE, 0xD6, 0xDE, 0xEF, 0xFF};

} // namespace

TEST(DrawnFiles, TheDrawingProgramMakesEveryCommittedFileByteForByte) {
    TempDir out;
    QProcess program;
    program.start(QStringLiteral(DRAW_PICTURES), {QString::fromStdString(out.Path())});
    // The order matters: the exit code means something only after the program has finished, and
    // finished normally.
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    const QStringList made = FilesIn(QString::fromStdString(out.Path()));
    const QStringList committed = FilesIn(QStringLiteral(DRAWN_FOLDER));
    EXPECT_EQ(made, committed);
    EXPECT_EQ(committed.size(), 7 + 8 + 1); // seven bitmaps, eight icon sizes, one drawing
    for (const QString& name : committed) {
        const std::string fresh = ReadBytes(out.File(name.toStdString()));
        const std::string kept = ReadBytes(std::string(DRAWN_FOLDER) + "/" + name.toStdString());
        // Two empty files would compare equal, so emptiness is ruled out separately.
        EXPECT_FALSE(kept.empty()) << name.toStdString();
        // Comparing inside EXPECT_TRUE keeps the raw picture bytes out of a failure message.
        EXPECT_TRUE(fresh == kept) << name.toStdString() << " differs from the drawing program's";
    }
}

TEST(DrawnFiles, TheDrawingProgramWantsAFolder) {
    QProcess program;
    program.start(QStringLiteral(DRAW_PICTURES), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_NE(program.exitCode(), 0);
}

TEST(DrawnFiles, ButtonPicturesAre16ColourBmpFilesWithTheButtonGreys) {
    struct Case {
        const char* Name;
        int Width;
        int Height;
    };
    const Case cases[] = {
        {"face_normal.bmp", 64, 24},  {"face_pressed.bmp", 64, 24}, {"symbol_next.bmp", 18, 12},
        {"symbol_pause.bmp", 18, 12}, {"symbol_play.bmp", 18, 12},  {"symbol_previous.bmp", 18, 12},
        {"symbol_stop.bmp", 18, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string bmp = ReadBytes(std::string(DRAWN_FOLDER) + "/" + c.Name);
        // 118 bytes is 14 and 40 of headers plus 64 of palette. It is fatal because the fixed
        // offsets read below all lie inside that block.
        ASSERT_GE(bmp.size(), 118u);
        // Rows are padded to whole 32-bit units at four bits a pixel. A width of 64 gives 256
        // bits, 8 units and 32 bytes; a width of 18 gives 72 bits, 3 units and 12 bytes.
        const std::uint32_t stride = (static_cast<std::uint32_t>(c.Width) * 4 + 31) / 32 * 4;
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(U32(bmp, 2), bmp.size());
        EXPECT_EQ(U32(bmp, 10), 14u + 40u + 64u); // the rows follow the palette
        EXPECT_EQ(U32(bmp, 14), 40u);             // the plain information header
        EXPECT_EQ(U32(bmp, 18), static_cast<std::uint32_t>(c.Width));
        EXPECT_EQ(U32(bmp, 22), static_cast<std::uint32_t>(c.Height)); // bottom row first
        EXPECT_EQ(U16(bmp, 26), 1u);
        EXPECT_EQ(U16(bmp, 28), 4u);  // bits a pixel
        EXPECT_EQ(U32(bmp, 30), 0u);  // not compressed
        EXPECT_EQ(U32(bmp, 46), 16u); // colours used
        // This comes to 118 + 32 * 24 = 886 bytes for a face and 118 + 12 * 12 = 262 for a symbol,
        // so nothing may trail the rows.
        EXPECT_EQ(bmp.size(), 118u + stride * static_cast<std::uint32_t>(c.Height));
        for (std::size_t i = 0; i < Greys.size(); ++i) {
            // The palette starts after the 54 header bytes, four bytes an entry in the order blue,
            // green, red, reserved. Its order must match Greys, since pixels refer to entries by
            // index.
            const std::size_t at = 54 + 4 * i;
            EXPECT_EQ(static_cast<unsigned char>(bmp[at]), Greys[i]) << "blue " << i;
            EXPECT_EQ(static_cast<unsigned char>(bmp[at + 1]), Greys[i]) << "green " << i;
            EXPECT_EQ(static_cast<unsigned char>(bmp[at + 2]), Greys[i]) << "red " << i;
            EXPECT_EQ(bmp[at + 3], 0) << "reserved " << i;
        }
        // The padding at the end of every row is zero.
        const std::uint32_t used = (static_cast<std::uint32_t>(c.Width) * 4 + 7) / 8;
        // A symbol row uses 9 of its 12 bytes, leaving 3 to check. A face row fills all 32, so the
        // inner loop does nothing.
        for (int row = 0; row < c.Height; ++row)
            for (std::uint32_t b = used; b < stride; ++b)
                EXPECT_EQ(bmp[118 + static_cast<std::size_t>(row) * stride + b], 0);
    }
}
