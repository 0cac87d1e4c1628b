// What the program's file asks the loader for: not FluidSynth, which the sequencer service
// opens at the first song. Linked, it and the libraries under it would be mapped at every
// start, before the window shows.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(ProgramLinks, TheProgramDoesNotNeedFluidSynthToStart) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"),
                  {QStringLiteral("--dynamic"), QStringLiteral(SONAVERT_BINARY)});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    ASSERT_EQ(readelf.exitCode(), 0);
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    // The section names what it needs; Qt's own libraries are among them.
    ASSERT_TRUE(dynamic.contains(QStringLiteral("(NEEDED)"))) << dynamic.toStdString();
    ASSERT_TRUE(dynamic.contains(QStringLiteral("libQt6Core"))) << dynamic.toStdString();
    EXPECT_FALSE(dynamic.contains(QStringLiteral("fluidsynth"))) << dynamic.toStdString();
}

} // namespace
