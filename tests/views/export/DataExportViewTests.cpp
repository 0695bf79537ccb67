// The export screen driven with the mouse and keyboard over a real store file and a real
// library folder: the options, the no-data alert, a whole export with its running button and the
// share sheet, and the share sheet's buttons. Screenshots are written when
// MIREFELL_SHOTS_DIR is set.

#include "views/export/DataExportShareSheet.h"
#include "views/export/DataExportView.h"

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/worldbuilding/WorldLore.h"
#include "platform/docx/ZipPackage.h"
#include "services/portability/BackupManifest.h"
#include "support/AppearanceShots.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "views/components/ActivitySpinner.h"
#include "views/components/SelectableCardButton.h"
#include "views/settings/GeneralSettingsView.h"
#include "theme/StyledButton.h"
#include "platform/Settings.h"

#include <QCheckBox>
#include <QDir>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace mirefell;

namespace data_export_view_tests {

class DataExportViewTest : public test::LibraryTest {
protected:
    std::unique_ptr<store::ModelContainer> container;
    QString exports;

    void SetUp() override
    {
        test::useStandardLook();
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        exports = root.filePath(QStringLiteral("Mirefell Exports"));
        auto& context = container->mainContext();
        auto* ann = context.create<EntityProfile>(EntityType::character, QStringLiteral("Ann"));
        ann->manualDescription = QStringLiteral("A sailor");
        context.create<WorldLore>(QStringLiteral("The Fall"));
        ASSERT_TRUE(context.save());
    }

    DataExportView::Environment environment(DocumentManager* library = nullptr)
    {
        DataExportView::Environment env;
        env.context = &container->mainContext();
        env.library = library;
        env.exportDirectory = exports;
        env.assetStore = &assetStore;
        return env;
    }

    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible());
        // A check box takes the click on its box, at the leading edge.
        const QPoint at = qobject_cast<QCheckBox*>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }
};

TEST_F(DataExportViewTest, OpensWithFullBackupAndEveryOptionOnAndFollowsTheChosenFormat)
{
    DataExportView view(environment());
    view.show();
    EXPECT_EQ(view.selectedFormat(), PortableExportFormat::fullBackup);
    EXPECT_EQ(view.exportButton()->text(), QStringLiteral("Export Full Backup"));
    for (QCheckBox* box : {view.documentsToggle(), view.profilesToggle(), view.timelineToggle(), view.worldbuildingToggle(),
                           view.assetsToggle(), view.obsidianLinksToggle(), view.frontmatterToggle()})
        EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(view.markdownOptionsSection()->isVisible());
    EXPECT_EQ(view.summaryCount(1)->text(), QStringLiteral("1"));
    EXPECT_EQ(view.summaryCount(3)->text(), QStringLiteral("1"));

    click(view.formatCard(PortableExportFormat::json));
    EXPECT_EQ(view.selectedFormat(), PortableExportFormat::json);
    EXPECT_FALSE(view.markdownOptionsSection()->isVisible());
    EXPECT_EQ(view.exportButton()->text(), QStringLiteral("Export JSON"));
    EXPECT_TRUE(view.formatFooter()->text().startsWith(QStringLiteral("Exports all data as a single structured JSON file")));

    // The keyboard reaches a card and picks it with the space bar.
    view.formatCard(PortableExportFormat::markdown)->setFocus();
    QTest::keyClick(view.formatCard(PortableExportFormat::markdown), Qt::Key_Space);
    EXPECT_EQ(view.selectedFormat(), PortableExportFormat::markdown);
    EXPECT_TRUE(view.markdownOptionsSection()->isVisible());

    // A record saved while the screen is open shows in the counts.
    container->mainContext().create<EntityProfile>(EntityType::location, QStringLiteral("Port"));
    ASSERT_TRUE(container->mainContext().save());
    EXPECT_EQ(view.summaryCount(1)->text(), QStringLiteral("2"));
}

// The summary's labels open with their pictographs, and the desktop draws them in colour (a
// missing colour emoji font leaves empty boxes or grey outlines).
TEST_F(DataExportViewTest, TheSummaryLabelsShowTheirPictographsInColour)
{
    DataExportView view(environment());
    view.show();
    const char32_t pictographs[] = {0x1F4C4, 0x1F464, 0x1F4C5, 0x1F310, 0x1F5BC};
    const char* words[] = {"Documents", "Profiles", "Events", "World", "Assets"};
    for (int i = 0; i < 5; ++i) {
        QLabel* label = view.summaryLabel(i);
        EXPECT_EQ(label->text(), QString::fromUcs4(&pictographs[i], 1) + u' ' + QLatin1String(words[i]));
        QLabel alone(QString::fromUcs4(&pictographs[i], 1));
        alone.setFont(label->font());
        alone.adjustSize();
        const QImage image = alone.grab().toImage();
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Text is drawn in a grey: any tint at all is the colour font's.
                const QColor c = image.pixel(x, y);
                coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 30;
            }
        EXPECT_GT(coloured, 4) << words[i] << ": the pictograph is not drawn in colour";
    }
}

// Each summary column's label and count share their leading edge, and the pair stands in the
// middle of its equal share of the row.
TEST_F(DataExportViewTest, TheSummaryColumnsAreCentredInTheirShares)
{
    DataExportView view(environment());
    view.resize(720, 900);
    view.show();
    QCoreApplication::processEvents();
    std::vector<int> centres;
    for (int i = 0; i < 5; ++i) {
        QLabel* label = view.summaryLabel(i);
        QLabel* count = view.summaryCount(i);
        const QPoint labelAt = label->mapTo(&view, QPoint(0, 0));
        const QPoint countAt = count->mapTo(&view, QPoint(0, 0));
        EXPECT_EQ(labelAt.x(), countAt.x()) << i;
        const int pair = std::max(label->sizeHint().width(), count->sizeHint().width());
        EXPECT_LE(label->width(), pair) << i << ": the stack keeps its own width";
        centres.push_back(labelAt.x() + pair / 2);
    }
    // Equal shares: the centres stand evenly apart, within the dividers' and rounding's pixels.
    const int step = centres[1] - centres[0];
    EXPECT_GT(step, 60);
    for (int i = 2; i < 5; ++i)
        EXPECT_NEAR(centres[i] - centres[i - 1], step, 6) << i;
}

TEST_F(DataExportViewTest, NothingToExportShowsTheAlertAndStartsNothing)
{
    DataExportView view(environment());
    view.show();
    click(view.profilesToggle());
    ASSERT_FALSE(view.profilesToggle()->isChecked());
    click(view.exportButton());
    EXPECT_TRUE(view.isExporting()); // one lore entry is enough
    ASSERT_TRUE(test::pumpUntil([&] { return !view.isExporting(); }, 20000));
    ASSERT_TRUE(view.shareSheet());
    view.shareSheet()->reject();

    click(view.worldbuildingToggle());
    click(view.exportButton());
    EXPECT_FALSE(view.isExporting());
    ASSERT_TRUE(view.errorAlert());
    EXPECT_EQ(view.errorAlert()->windowTitle(), QStringLiteral("Export Error"));
    EXPECT_EQ(view.errorAlert()->text(), QStringLiteral("Export Error"));
    EXPECT_EQ(view.errorAlert()->informativeText(), view.errorMessage());
    EXPECT_EQ(view.errorMessage(), QStringLiteral("No exportable data was found for the selected sections. Make sure at "
                                                  "least one section with data is enabled, then try again."));
}

TEST_F(DataExportViewTest, ExportsEveryCatalogDocumentFromItsSavedFile)
{
    // Fifteen saved documents: more than the recent list holds.
    {
        auto library = make();
        for (int i = 0; i < 15; ++i)
            savedDocument(*library, QStringLiteral("Saved text %1").arg(i));
        QCoro::waitFor(library->saveBeforeQuitting());
    }
    auto library = make();
    library->ensureCatalogLoaded();
    ASSERT_EQ(library->documentCatalog().size(), 15u);
    ASSERT_LE(library->recentDocuments().size(), 10u);

    DataExportView view(environment(library.get()));
    view.show();
    EXPECT_EQ(view.summaryCount(0)->text(), QStringLiteral("15"));
    QSignalSpy finished(&view, &DataExportView::exportFinished);
    click(view.exportButton());
    // While it runs the button spins and says so, takes no second press, and shows no fraction
    // of the work nor a way to stop it; the cards and Done stay usable.
    EXPECT_EQ(view.exportingLabel()->text(), QStringLiteral("Exporting..."));
    EXPECT_TRUE(view.exportingLabel()->isVisible());
    EXPECT_FALSE(view.exportButton()->isEnabled());
    EXPECT_TRUE(view.exportSpinner()->isVisible());
    {
        // Spinner, 8 points, text: the pair centred in the button.
        const QRect spinner = view.exportSpinner()->geometry();
        const QRect label = view.exportingLabel()->geometry();
        EXPECT_EQ(label.left() - (spinner.right() + 1), 8);
        EXPECT_NEAR((spinner.left() + label.right() + 1) / 2.0, view.exportButton()->width() / 2.0, 1.5);
    }
    EXPECT_TRUE(view.findChildren<QProgressBar*>().isEmpty());
    for (const QPushButton* button : view.findChildren<QPushButton*>())
        EXPECT_NE(button->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(view.doneButton()->isEnabled());
    EXPECT_TRUE(view.formatCard(PortableExportFormat::json)->isEnabled());
    ASSERT_TRUE(test::pumpUntil([&] { return !finished.isEmpty(); }, 60000));
    EXPECT_FALSE(view.exportSpinner()->isVisible());
    EXPECT_EQ(view.exportButton()->text(), QStringLiteral("Export Full Backup"));
    const QString path = finished.first().first().toString();
    EXPECT_TRUE(path.startsWith(exports + QStringLiteral("/Mirefell_Backup_")));

    // Every document's saved text is in the archive: one Markdown page and one RTF copy each.
    const auto reader = ZipReader::openFile(path);
    ASSERT_TRUE(reader);
    int markdown = 0, rtf = 0;
    for (qint64 i = 0; i < reader->entryCount(); ++i) {
        const QString entry = reader->entryAt(i)->path;
        markdown += entry.startsWith(QStringLiteral("Documents/"));
        rtf += entry.startsWith(QStringLiteral("RTF_Documents/"));
    }
    EXPECT_EQ(markdown, 15);
    EXPECT_EQ(rtf, 15);
    QByteArray project;
    reader->extract(*reader->entry(QStringLiteral("project_data.json")), 16384,
                    [&](const char* data, qint64 n) { project.append(data, n); return true; });
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(project.contains(QStringLiteral("\"contentPlainText\" : \"Saved text %1").arg(i).toUtf8())) << i;

    // The share sheet names the file; Copy Path leaves the plain path and closes the sheet.
    DataExportShareSheet* sheet = view.shareSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("exportName"))->text(), QFileInfo(path).fileName());
    // Only the name: the folder is one "Show in File Manager" away.
    for (const QLabel* label : sheet->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(u'/')) << label->text().toStdString();
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    click(sheet->copyPathButton());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    EXPECT_TRUE(test::pumpUntil([&] { return view.shareSheet() == nullptr; }));
}

// Closing the screen while an export runs stops nothing: the export writes its archive.
TEST_F(DataExportViewTest, AStartedExportRunsOnAfterTheScreenCloses)
{
    {
        auto library = make();
        for (int i = 0; i < 3; ++i)
            savedDocument(*library, QStringLiteral("Saved text %1").arg(i));
        QCoro::waitFor(library->saveBeforeQuitting());
    }
    auto library = make();
    library->ensureCatalogLoaded();
    auto* view = new DataExportView(environment(library.get()));
    view->show();
    click(view->exportButton());
    ASSERT_TRUE(view->isExporting());
    delete view;
    const auto backups = [&] {
        return QDir(exports).entryList({QStringLiteral("Mirefell_Backup_*.zip")}, QDir::Files);
    };
    ASSERT_TRUE(test::pumpUntil([&] { return !backups().isEmpty(); }, 60000));
    const auto reader = ZipReader::openFile(QDir(exports).filePath(backups().first()));
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->entry(BackupManifest::fileName));
}

// The records are taken once, when the export starts: what changes while a cloud file is still
// arriving does not reach the backup.
TEST_F(DataExportViewTest, TheRecordsTakenBeforeTheAssetWaitAreTheOnesExported)
{
    QTemporaryDir cloudDir;
    WorkspaceAssetStore cloud(WorkspaceAssetStore::Config{root.filePath(QStringLiteral("local-assets")), cloudDir.path()});
    cloud.setPollIntervalForTesting(10);
    const QString arriving = QDir(cloud.rootDirectory()).filePath(QStringLiteral("Files/Map.png"));
    auto& context = container->mainContext();
    context.create<WorkspaceAsset>(WorkspaceAssetScope::series, std::nullopt, QStringLiteral("S"), WorkspaceAssetKind::map,
                                   QStringLiteral("Map"), QString(), QStringLiteral("Map.png"), QStringLiteral("public.png"),
                                   QStringLiteral("Files/Map.png"), std::nullopt, 1, 0);
    ASSERT_TRUE(context.save());

    DataExportView::Environment env = environment();
    env.assetStore = &cloud;
    DataExportView view(env);
    view.show();
    QSignalSpy finished(&view, &DataExportView::exportFinished);
    click(view.exportButton());
    ASSERT_TRUE(view.isExporting());
    // While the map is awaited, a profile is added; then the file arrives.
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Latecomer"));
    ASSERT_TRUE(context.save());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(arriving).absolutePath()));
    QFile file(arriving);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    ASSERT_TRUE(test::pumpUntil([&] { return !finished.isEmpty(); }, 60000));

    const auto reader = ZipReader::openFile(finished.first().first().toString());
    ASSERT_TRUE(reader);
    QByteArray project;
    reader->extract(*reader->entry(QStringLiteral("project_data.json")), 1 << 20,
                    [&](const char* data, qint64 n) { project.append(data, n); return true; });
    EXPECT_TRUE(project.contains("\"Ann\""));
    EXPECT_FALSE(project.contains("Latecomer"));
}

TEST_F(DataExportViewTest, GeneralSettingsOpensAFreshScreenEachTime)
{
    DataExportView::setDefaultEnvironment(environment());
    auto settingsStore = Settings::inMemory();
    GeneralSettingsView page(*settingsStore);
    page.show();
    QPushButton* button = nullptr;
    for (QPushButton* candidate : page.findChildren<QPushButton*>())
        if (candidate->text() == QStringLiteral("Export Data…"))
            button = candidate;
    ASSERT_TRUE(button);
    click(button);
    auto* first = page.findChild<DataExportView*>();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowModality(), Qt::WindowModal);
    click(first->formatCard(PortableExportFormat::json));
    click(first->doneButton());
    EXPECT_FALSE(first->isVisible());
    delete first;
    click(button);
    auto* second = page.findChild<DataExportView*>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->selectedFormat(), PortableExportFormat::fullBackup); // options start afresh
    DataExportView::setDefaultEnvironment({});
}

TEST(DataExportShareSheet, OffersTheFileOnlyForALocalFile)
{
    struct Case {
        QVariantList items;
        bool offers;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{QUrl(QStringLiteral("https://example.com/chat.md"))}, false},
        {{QStringLiteral("relative/chat.md")}, false},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/Chat Export.md")), QStringLiteral("/tmp/other.md")}, true},
    };
    for (const Case& c : cases) {
        DataExportShareSheet sheet(c.items);
        EXPECT_EQ(sheet.path().has_value(), c.offers);
        EXPECT_EQ(sheet.revealButton() != nullptr, c.offers);
        EXPECT_EQ(sheet.copyPathButton() != nullptr, c.offers);
        if (c.offers) {
            EXPECT_EQ(*sheet.path(), QStringLiteral("/tmp/Chat Export.md"));
        }
    }
}

TEST(DataExportShareSheet, EveryButtonClosesTheSheet)
{
    QString revealed;
    DataExportShareSheet::setRevealerForTesting([&](const QString& path) { revealed = path; });
    DataExportShareSheet sheet({QStringLiteral("/tmp/Mirefell_Export_X")});
    sheet.show();
    // Text only, no pictographs.
    for (QPushButton* button : {sheet.revealButton(), sheet.copyPathButton()}) {
        auto* styled = qobject_cast<StyledButton*>(button);
        ASSERT_TRUE(styled);
        EXPECT_TRUE(styled->symbol().isEmpty()) << styled->text().toStdString();
    }
    EXPECT_EQ(sheet.revealButton()->text(), QStringLiteral("Show in File Manager"));
    EXPECT_EQ(sheet.copyPathButton()->text(), QStringLiteral("Copy Path"));
    QTest::mouseClick(sheet.revealButton(), Qt::LeftButton);
    EXPECT_EQ(revealed, QStringLiteral("/tmp/Mirefell_Export_X"));
    EXPECT_FALSE(sheet.isVisible());
    DataExportShareSheet::setRevealerForTesting({});

    DataExportShareSheet empty({});
    empty.show();
    EXPECT_FALSE(empty.revealButton());
    EXPECT_FALSE(empty.copyPathButton());
    QTest::mouseClick(empty.doneButton(), Qt::LeftButton);
    EXPECT_FALSE(empty.isVisible());
}

// The export screen in each format, while exporting, the share sheet and the error alert, in
// both appearances: each differs between light and dark, and is saved to MIREFELL_SHOTS_DIR for
// looking at (else to a scratch folder).
TEST_F(DataExportViewTest, ScreensFollowTheAppearanceAndAreSaved)
{
    QTemporaryDir scratch;
    QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    if (folder.isEmpty())
        folder = scratch.path();
    const auto keep = [&](const test::AppearanceShots& shots, const QString& name) {
        EXPECT_NE(shots.light, shots.dark) << name.toStdString();
        EXPECT_TRUE(test::saveShots(shots, folder, name)) << name.toStdString();
    };
    for (PortableExportFormat format : portableexportformat::allCases()) {
        keep(test::shootInAppearances([&] {
            auto* view = new DataExportView(environment());
            view->formatCard(format)->click();
            return view;
        }, QSize(560, 1180)), QStringLiteral("export-") + portableexportformat::fileExtension(format));
    }
    keep(test::shootInAppearances([&] {
        auto* view = new DataExportView(environment());
        view->exportButton()->click();
        return view;
    }, QSize(560, 1180)), QStringLiteral("export-running"));
    keep(test::shootInAppearances([] {
        return new DataExportShareSheet({QStringLiteral("/home/author/Documents/Mirefell Exports/Mirefell_Backup_2026-12-18_110000.zip")});
    }), QStringLiteral("share-sheet"));
    keep(test::shootInAppearances([&]() -> QWidget* {
        // The screen's own alert, raised by an export with every section switched off.
        auto view = std::make_unique<DataExportView>(environment());
        for (QCheckBox* box : {view->documentsToggle(), view->profilesToggle(), view->timelineToggle(),
                               view->worldbuildingToggle(), view->assetsToggle()})
            box->setChecked(false);
        view->performExport();
        QMessageBox* alert = view->errorAlert();
        alert->setParent(nullptr, alert->windowFlags());
        return alert;
    }), QStringLiteral("export-error"));
}

} // namespace data_export_view_tests

using namespace data_export_view_tests;
