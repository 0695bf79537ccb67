// The header's export status: the words for each phase and the audio progress bar.

#include "services/audio/AudioNarrationExportService.h"
#include "theme/AccessibilitySettings.h"
#include "views/main/ExportStatusRow.h"
#include "support/ManualClock.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace mirefell {
namespace {

using Status = ExportStatusCenter::Status;
using StatusKind = ExportStatusCenter::ExportKind;

TEST(ExportStatusRow, TextAndProgressFollowThePhase)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Status status;
        double progress;
        const char* text;
        std::optional<double> bar;
    } cases[] = {
        {Status::exporting("ePUB", StatusKind::generic, false), 0.5, "Exporting ePUB...", std::nullopt},
        {Status::exporting("Audio Narration (.m4a)", StatusKind::audioNarration, true), 0.4237,
         "Exporting audio narration (.m4a) 42%", 0.4237},
        {Status::exporting("Audiobook (.m4b)", StatusKind::audioNarration, true), 0.994, "Exporting audiobook (.m4b) 99%", 0.994},
        {Status::exporting("Audiobook (.m4b)", StatusKind::audioNarration, true), 0.995, "Finalizing audiobook (.m4b)...", 0.995},
        {Status::exporting("Audiobook (.m4b)", StatusKind::audioNarration, true), 1.7, "Finalizing audiobook (.m4b)...", 1.0},
        {Status::exporting("Audiobook (.m4b)", StatusKind::audioNarration, true), 0, "Exporting audiobook (.m4b) 0%", 0.0},
        {Status::exporting("Audiobook (.m4b)", StatusKind::audioNarration, true), nan, "Exporting audiobook (.m4b) 0%", 0.0},
        {Status::canceling("Audiobook (.m4b)"), 0.3, "Canceling audiobook (.m4b)...", std::nullopt},
        {Status::completed("PDF", "/tmp/x.pdf", std::nullopt), 1, "PDF export complete", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(exportStatusText(c.status, c.progress), QString::fromUtf8(c.text));
        const std::optional<double> bar = exportProgressFor(c.status, c.progress);
        ASSERT_EQ(bar.has_value(), c.bar.has_value());
        if (bar) {
            EXPECT_DOUBLE_EQ(*bar, *c.bar);
        }
    }
    EXPECT_TRUE(isExportInProgress(Status::canceling("PDF")));
    EXPECT_FALSE(isExportInProgress(Status::completed("PDF", "/tmp/x.pdf", std::nullopt)));
    EXPECT_FALSE(isExportInProgress(std::nullopt));
}

TEST(ExportStatusRow, ShowsTheControlsOfEachPhaseAndGoesWhenCleared)
{
    test::ManualClock clock;
    ExportStatusCenter center(nullptr, clock);
    AudioNarrationExportService audio;
    QWidget host;
    ExportStatusRow row(&host, &center, &audio);
    host.show();
    EXPECT_FALSE(row.isVisible());

    bool cancelled = false;
    center.beginExport(QStringLiteral("Audiobook (.m4b)"), StatusKind::audioNarration, true, [&] { cancelled = true; });
    EXPECT_TRUE(row.isVisible());
    EXPECT_TRUE(row.progressBar()->isVisible());
    EXPECT_TRUE(row.cancelButton()->isVisible());
    EXPECT_FALSE(row.revealButton()->isVisible());
    row.cancelButton()->click();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(row.text(), QStringLiteral("Canceling audiobook (.m4b)..."));
    EXPECT_FALSE(row.cancelButton()->isVisible());
    EXPECT_FALSE(row.progressBar()->isVisible());

    center.beginExport(QStringLiteral("ePUB"), StatusKind::generic, false);
    EXPECT_FALSE(row.progressBar()->isVisible());
    EXPECT_FALSE(row.cancelButton()->isVisible());
    center.completeExport(QStringLiteral("ePUB"), QStringLiteral("/tmp/a.epub"), QStringLiteral("Cover image skipped."));
    EXPECT_EQ(row.text(), QStringLiteral("ePUB export complete"));
    EXPECT_TRUE(row.revealButton()->isVisible());
    EXPECT_TRUE(row.warningLabel()->isVisible());
    EXPECT_EQ(row.warningLabel()->toolTip(), QStringLiteral("Cover image skipped."));
    clock.advance(std::chrono::seconds(5));
    EXPECT_TRUE(test::pumpUntil([&] { return !row.isVisible(); }));
    EXPECT_FALSE(row.isVisible());
}

// A status longer than the strip is wide wraps onto further lines inside the strip.
TEST(ExportStatusRow, ALongStatusWrapsWithinTheStrip)
{
    test::ManualClock clock;
    ExportStatusCenter center(nullptr, clock);
    AudioNarrationExportService audio;
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* row = new ExportStatusRow(&host, &center, &audio);
    column->addWidget(row, 0, Qt::AlignLeft);
    column->addStretch(1);
    host.setFixedSize(320, 240);
    host.show();
    center.completeExport(QStringLiteral("Manuscript with every chapter, notes and the appendix as a Word document"),
                          QStringLiteral("/tmp/a.docx"), std::nullopt);
    QLabel* label = row->statusLabel();
    EXPECT_TRUE(test::pumpUntil([&] { return row->isVisible() && label->height() >= 2 * label->fontMetrics().lineSpacing(); }))
        << "the status did not wrap: " << label->height();
    EXPECT_LE(row->geometry().right(), host.width()) << "the row runs past its strip";
    EXPECT_LE(label->mapTo(&host, QPoint(label->width(), 0)).x(), host.width());
    EXPECT_EQ(label->text(), row->text());
}

// With room to spare the status stays on one line; it wraps only in a strip too narrow for it.
TEST(ExportStatusRow, TheStatusWrapsOnlyWhenTheStripIsTooNarrow)
{
    test::ManualClock clock;
    ExportStatusCenter center(nullptr, clock);
    AudioNarrationExportService audio;
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* row = new ExportStatusRow(&host, &center, &audio);
    column->addWidget(row, 0, Qt::AlignLeft);
    column->addStretch(1);
    host.resize(1300, 200);
    host.show();
    center.completeExport(QStringLiteral("Audio Narration (.m4a)"), QStringLiteral("/tmp/a.m4a"), std::nullopt);
    QLabel* label = row->statusLabel();
    ASSERT_TRUE(test::pumpUntil([&] { return row->isVisible() && label->width() > 0; }));
    // One line, as wide as its text.
    EXPECT_TRUE(test::pumpUntil([&] {
        return label->width() >= label->fontMetrics().horizontalAdvance(label->text())
               && label->height() < 2 * label->fontMetrics().lineSpacing();
    }, 1000)) << "wrapped with room to spare: " << label->width() << " x " << label->height();
}

// The row comes and goes with a fade; with reduce motion on it comes and goes at once.
TEST(ExportStatusRow, TheRowFadesUnlessMotionIsReduced)
{
    AccessibilitySettings& motion = AccessibilitySettings::shared();
    const bool reduced = motion.reduceMotion();
    const auto restore = qScopeGuard([&] { motion.setReduceMotion(reduced); });
    motion.setReduceMotion(false);
    test::ManualClock clock;
    ExportStatusCenter center(nullptr, clock);
    AudioNarrationExportService audio;
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* row = new ExportStatusRow(&host, &center, &audio);
    column->addWidget(row);
    host.resize(600, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    center.beginExport(QStringLiteral("PDF"), StatusKind::generic, false);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
    ASSERT_TRUE(fade) << "shown without a fade";
    EXPECT_TRUE(row->isVisible());
    EXPECT_LT(fade->opacity(), 1.0);
    EXPECT_TRUE(test::pumpUntil([&] { return !row->graphicsEffect(); })) << "the fade never ended";

    motion.setReduceMotion(true);
    center.completeExport(QStringLiteral("PDF"), QStringLiteral("/tmp/a.pdf"), std::nullopt);
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(test::pumpUntil([&] { return !center.status().has_value(); }));
    EXPECT_FALSE(row->isVisible()); // at once, no fade
}

} // namespace
} // namespace mirefell
