/*
 * Shows the export screen and runs an export from it. The constructor builds the widgets, then
 * three refresh steps fill them from the chosen format, the record counts and the exporting flag.
 * performExport() checks that there is something to write, records the options and starts
 * runExport(), a coroutine that gathers documents, records and assets and hands them to the
 * service. The outcome returns through exportEnded() or failBeforeStart(), which clear the flag
 * and open the share sheet or an alert. A generation number ties each outcome to its run, and the
 * service may outlive the screen.
 */
#include "views/export/DataExportView.h"

#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "platform/store/ModelContext.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/library/DocumentManager.h"
#include "services/library/SavedManuscriptSource.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/export/DataExportShareSheet.h"
#include "views/components/ActivitySpinner.h"
#include "views/components/SelectableCardButton.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The environment used by screens made without one of their own. Each screen copies it on
// construction, so setDefaultEnvironment() affects only screens made later.
DataExportView::Environment& sharedEnvironment()
{
    static DataExportView::Environment environment;
    return environment;
}

// Yields pointers to the store's records in the order asked for. Without a context, or when the
// fetch fails, the list is empty, so to the callers both cases look like a store with no such
// records.
template <class T>
std::vector<T*> fetchForExport(store::ModelContext* context, std::vector<store::SortDescriptor<T>> sort = {})
{
    if (!context)
        return {};
    auto result = context->fetch<T>({}, std::move(sort));
    return result ? *result : std::vector<T*>{};
}

// For record types that have a `name` member; the others pass their own sort to fetchForExport().
template <class T>
std::vector<T*> fetchByNameForExport(store::ModelContext* context)
{
    return fetchForExport<T>(context, {store::sortBy(&T::name)});
}

// Both counts() and gatherForExport() call this, so the number on the screen and the exported data
// cover the same kinds of record. A new kind has to be added here to be exported. Eras follow
// their timeline order, lore its title, connections the latest change first, and the rest their
// name.
WorldbuildingPortabilityData worldbuildingForExport(store::ModelContext* context)
{
    using store::SortOrder;
    WorldbuildingPortabilityData data;
    data.worldSettings = fetchByNameForExport<WorldSetting>(context);
    data.magicSystems = fetchByNameForExport<MagicSystem>(context);
    data.cultures = fetchByNameForExport<Culture>(context);
    data.religions = fetchByNameForExport<Religion>(context);
    data.factions = fetchByNameForExport<Faction>(context);
    data.regions = fetchByNameForExport<GeographicRegion>(context);
    data.eras = fetchForExport<HistoricalEra>(context, {store::sortBy(&HistoricalEra::timelineOrder)});
    data.technologies = fetchByNameForExport<Technology>(context);
    data.loreEntries = fetchForExport<WorldLore>(context, {store::sortBy(&WorldLore::title)});
    data.languages = fetchByNameForExport<Language>(context);
    data.species = fetchByNameForExport<Species>(context);
    data.connections = fetchForExport<WorldbuildingConnection>(
        context, {store::sortBy(&WorldbuildingConnection::updatedAt, SortOrder::Reverse)});
    return data;
}

// A free function, so it calls DataExportView::tr to keep its strings in that class's translation
// context. The switch has no default, which lets a compiler warn about a format added without a
// text; the empty string after it is for a value outside the enum.
QString exportFormatFooter(PortableExportFormat format)
{
    switch (format) {
    case PortableExportFormat::markdown:
        return DataExportView::tr("Creates individual .md files for each document, character, location, and event. "
                                  "Perfect for use with Obsidian, Notion, or any Markdown editor.");
    case PortableExportFormat::json:
        return DataExportView::tr("Exports all data as a single structured JSON file. Ideal for backup, migration, or "
                                  "integration with other tools.");
    case PortableExportFormat::fullBackup:
        return DataExportView::tr("Creates a complete archive with Markdown, JSON, and original RTF files. Best for "
                                  "full project backup and long-term preservation.");
    }
    return {};
}

QString exportFormatName(PortableExportFormat format)
{
    switch (format) {
    case PortableExportFormat::markdown: return DataExportView::tr("Markdown");
    case PortableExportFormat::json: return DataExportView::tr("JSON");
    case PortableExportFormat::fullBackup: return DataExportView::tr("Full Backup");
    }
    return {};
}

QLabel* exportCaption(const QString& text, QWidget* parent)
{
    auto* label = new ThemeLabel(text, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

void DataExportView::setDefaultEnvironment(Environment environment)
{
    sharedEnvironment() = std::move(environment);
}

DataExportView::DataExportView(QWidget* parent) : DataExportView(sharedEnvironment(), parent) {}

DataExportView::DataExportView(Environment environment, QWidget* parent) : QDialog(parent), m_env(std::move(environment))
{
    // The asset store is the one required member: it is dereferenced below and again in
    // runExport(). The context, the library and the service may each be null.
    Q_ASSERT(m_env.assetStore);
    m_service = m_env.service;
    // A service made here belongs to the application object and not to the dialog, so closing the
    // screen does not destroy it in the middle of an export. An empty export directory stands for
    // the default one.
    if (!m_service)
        m_service = new DataPortabilityService(
            *m_env.assetStore,
            m_env.exportDirectory.isEmpty() ? portability::defaultExportDirectory() : m_env.exportDirectory, m_env.hooks,
            QCoreApplication::instance());
    setWindowTitle(tr("Export Data"));
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("DataExportView"));
    resize(560, 720);
    // Has to come before the three calls below, which write to the widgets it makes. The format
    // cards and the footer have no selection or text until selectFormat() runs.
    build();
    selectFormat(PortableExportFormat::fullBackup);
    refreshCounts();
    refreshExporting();

    // The counts follow the data while the screen is open: records through the context's saves,
    // documents through the library's catalog. Having `this` as the receiver ends the connections
    // with the screen.
    if (m_env.context)
        connect(m_env.context, &store::ModelContext::didSave, this, [this] { refreshCounts(); });
    if (m_env.library) {
        connect(m_env.library, &DocumentManager::documentCatalogChanged, this, [this] { refreshCounts(); });
        connect(m_env.library, &DocumentManager::catalogLoaded, this, [this] { refreshCounts(); });
    }
}

// Closing the screen stops nothing: a started export goes on and writes its files.
DataExportView::~DataExportView() = default;

// Called with the service's result. A generation other than the newest belongs to an earlier run
// and is dropped, so it can neither re-enable the button nor open a sheet for the current one.
void DataExportView::exportEnded(quint64 generation, const Expected<QString, ExportError>& result)
{
    if (generation != m_generation)
        return;
    // Cleared before either outcome is shown, so the button is idle again behind the alert or the
    // sheet.
    m_exporting = false;
    refreshExporting();
    if (!result) {
        showError(result.error().description());
        return;
    }
    const QString path = *result;
    m_exportedPath = path;
    m_shareSheet = new DataExportShareSheet({path}, this);
    m_shareSheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet deletes itself on close; the pointer is reset then so that it never refers to a
    // deleted sheet.
    connect(m_shareSheet, &QObject::destroyed, this, [this] { m_shareSheet = nullptr; });
    // open() returns at once, so exportFinished is emitted while the sheet is still showing.
    m_shareSheet->open();
    emit exportFinished(path);
}

// The counterpart of exportEnded() for a failure while the inputs are still being gathered, before
// the service has been started.
void DataExportView::failBeforeStart(quint64 generation, const QString& message)
{
    if (generation != m_generation)
        return;
    m_exporting = false;
    refreshExporting();
    showError(message);
}

void DataExportView::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 4);
    m_done = new QPushButton(tr("Done"), this);
    // Keeps Done from becoming the default when it has the focus, so Enter stays with the export
    // button, which build() makes the dialog's default.
    m_done->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(m_done);
    header->addStretch(1);
    auto* title = new QLabel(tr("Export Data"), this);
    title->setFont(AppTheme::Typography::headline());
    header->addWidget(title);
    header->addStretch(1);
    // An empty space as wide as the Done button balances it, so the title sits in the middle of
    // the header and not to the right of it.
    header->addSpacing(m_done->sizeHint().width());
    outer->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(16, 8, 16, 16);
    page->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Format cards.
    auto* formats = new QGroupBox(tr("Export Format"), content);
    auto* formatRows = new QVBoxLayout(formats);
    // Each card is a button with its own layout of labels. Three maps keyed by format keep the
    // card, its badge and its check mark, and selectFormat() walks them together, so every format
    // needs an entry in all three.
    for (PortableExportFormat format : portableexportformat::allCases()) {
        auto* card = new SelectableCardButton(false, formats);
        card->setFocusPolicy(Qt::StrongFocus);
        // The visible words are child labels, so the button itself is given a name for assistive
        // technologies.
        card->setAccessibleName(exportFormatName(format));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(6, 6, 6, 6);
        auto* icon = new QLabel(card);
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(exportFormatName(format), card);
        name->setFont(AppTheme::Typography::headline());
        texts->addWidget(name);
        texts->addWidget(exportCaption(portableexportformat::description(format), card));
        row->addLayout(texts, 1);
        auto* check = new QLabel(card);
        check->setPixmap(SymbolIcon::icon(u"checkmark.circle.fill", AppTheme::Colors::accent).pixmap(20, 20));
        row->addWidget(check);
        formatRows->addWidget(card);
        connect(card, &QAbstractButton::clicked, this, [this, format] { selectFormat(format); });
        m_cards[format] = card;
        m_cardIcons[format] = icon;
        m_cardChecks[format] = check;
    }
    m_formatFooter = exportCaption(QString(), content);
    page->addWidget(formats);
    page->addWidget(m_formatFooter);

    // Sections to include.
    auto* include = new QGroupBox(tr("Include in Export"), content);
    auto* includeRows = new QVBoxLayout(include);
    // Makes one section row, ticked at first, and returns its checkbox. The index ties its count
    // line to counts(): 0 documents, 1 profiles, 2 timeline, 3 worldbuilding, 4 assets. The
    // summary columns, the suffixes in refreshCounts() and the tests in hasDataToExport() use the
    // same order, so a section cannot be moved in one place alone.
    const auto toggle = [&](const QString& titleText, const char* symbol, int index) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(include);
        icon->setPixmap(SymbolIcon::icon(QString::fromLatin1(symbol)).pixmap(20, 20));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* box = new QCheckBox(titleText, include);
        box->setChecked(true);
        texts->addWidget(box);
        m_countLines[index] = exportCaption(QString(), include);
        texts->addWidget(m_countLines[index]);
        row->addLayout(texts, 1);
        includeRows->addLayout(row);
        return box;
    };
    m_documents = toggle(tr("Documents"), "doc.richtext", 0);
    m_profiles = toggle(tr("Profiles"), "person.3", 1);
    m_timeline = toggle(tr("Timeline"), "calendar", 2);
    m_worldbuilding = toggle(tr("Worldbuilding"), "globe", 3);
    m_assets = toggle(tr("Workspace Assets"), "photo.on.rectangle.angled", 4);
    page->addWidget(include);
    page->addWidget(exportCaption(tr("Workspace asset files sync through the Cloud Folder when available. Full Backup "
                                    "downloads required files before including them in the export archive."),
                                 content));

    // Markdown options.
    m_markdownOptions = new QGroupBox(tr("Markdown Options"), content);
    auto* markdownRows = new QVBoxLayout(m_markdownOptions);
    const auto option = [&](const QString& titleText, const QString& explanation) {
        auto* box = new QCheckBox(titleText, m_markdownOptions);
        box->setChecked(true);
        markdownRows->addWidget(box);
        markdownRows->addWidget(exportCaption(explanation, m_markdownOptions));
        return box;
    };
    m_obsidian = option(tr("Obsidian-Style Links"), tr("Use [[wikilinks]] instead of [markdown](links)"));
    m_frontmatter = option(tr("YAML Frontmatter"), tr("Include metadata headers for each file"));
    page->addWidget(m_markdownOptions);

    // Summary.
    auto* summary = new QGroupBox(tr("Export Summary"), content);
    auto* summaryRow = new QHBoxLayout(summary);
    // Each label opens with a pictograph, drawn from the colour emoji font the application
    // installs with it (fonts-noto-color-emoji).
    const QStringList labels{tr("\U0001F4C4 Documents"), tr("\U0001F464 Profiles"), tr("\U0001F4C5 Events"),
                             tr("\U0001F310 World"), tr("\U0001F5BC Assets")};
    // Five equal columns with a line before each but the first, which makes four lines. The
    // numbers themselves are filled in by refreshCounts().
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            auto* line = new QFrame(summary);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            summaryRow->addWidget(line);
        }
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* label = new QLabel(labels[i], summary);
        m_summaryLabels[i] = label;
        label->setFont(AppTheme::Typography::font(AppTheme::Typography::TextStyle::subheadline, QFont::Normal));
        column->addWidget(label, 0, Qt::AlignLeft);
        m_summary[i] = new QLabel(summary);
        m_summary[i]->setFont(AppTheme::Typography::font(AppTheme::Typography::TextStyle::title2, QFont::Bold));
        column->addWidget(m_summary[i], 0, Qt::AlignLeft);
        // Label and count stay flush with each other, the pair centred in its equal share.
        auto* share = new QHBoxLayout;
        share->addStretch(1);
        share->addLayout(column);
        share->addStretch(1);
        summaryRow->addLayout(share, 1);
    }
    page->addWidget(summary);

    // The export button. While an export runs it shows a spinner and "Exporting..." and takes
    // no presses; it shows no fraction of the work done.
    m_exportButton = new StyledButton(QString(), PrimaryButtonStyle{}, this);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    // Enter starts the export from wherever no other button takes the key.
    m_exportButton->setDefault(true);
    m_exportButton->setFont(AppTheme::Typography::headline());
    m_exportButton->setMinimumHeight(36);
    connect(m_exportButton, &QPushButton::clicked, this, &DataExportView::performExport);
    // While exporting: the spinner, 8 points, then "Exporting...", centred together.
    auto* buttonRow = new QHBoxLayout(m_exportButton);
    buttonRow->setContentsMargins(12, 0, 12, 0);
    buttonRow->setSpacing(0);
    // The spinner and the label are children of the button and stay in its layout;
    // refreshExporting() only shows or hides them.
    m_spinner = new ActivitySpinner(ControlSize::small, m_exportButton);
    m_spinner->setInk(m_exportButton->textColor());
    m_spinner->setObjectName(QStringLiteral("exportSpinner"));
    m_exportingLabel = new ThemeLabel(tr("Exporting..."), m_exportButton->textColor(), m_exportButton->font(), m_exportButton);
    m_exportingLabel->setObjectName(QStringLiteral("exportingLabel"));
    m_exportingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    buttonRow->addSpacing(8);
    buttonRow->addWidget(m_exportingLabel, 0, Qt::AlignVCenter);
    buttonRow->addStretch(1);
    page->addWidget(m_exportButton);

    // About.
    auto* about = new QGroupBox(tr("Data Portability"), content);
    auto* aboutRows = new QVBoxLayout(about);
    aboutRows->setSpacing(12);
    auto* aboutHead = new QHBoxLayout;
    aboutHead->setSpacing(12);
    auto* shield = new QLabel(about);
    shield->setPixmap(SymbolIcon::icon(u"lock.shield", AppTheme::Colors::success).pixmap(28, 28));
    aboutHead->addWidget(shield, 0, Qt::AlignTop);
    auto* aboutTexts = new QVBoxLayout;
    auto* aboutTitle = new QLabel(tr("Your Data, Your Control"), about);
    aboutTitle->setFont(AppTheme::Typography::headline());
    aboutTexts->addWidget(aboutTitle);
    aboutTexts->addWidget(exportCaption(tr("All your work is stored locally on your device. These export options ensure "
                                          "you always have access to your creations in standard, portable formats."),
                                       about));
    aboutHead->addLayout(aboutTexts, 1);
    aboutRows->addLayout(aboutHead);
    auto* line = new QFrame(about);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    aboutRows->addWidget(line);
    auto* aboutPoints = new QVBoxLayout;
    aboutPoints->setSpacing(8);
    for (const QString& text : {tr("Markdown files work with Obsidian, Notion, Bear, and any text editor"),
                                tr("JSON exports can be processed by any programming language"),
                                tr("RTF files preserve your formatting in Word, Pages, and more")}) {
        auto* row = new QHBoxLayout;
        auto* mark = new QLabel(about);
        mark->setPixmap(SymbolIcon::icon(u"checkmark.circle.fill", AppTheme::Colors::textSecondary).pixmap(14, 14));
        row->addWidget(mark);
        row->addWidget(exportCaption(text, about), 1);
        aboutPoints->addLayout(row);
    }
    aboutRows->addLayout(aboutPoints);
    page->addWidget(about);
    // Takes up the spare height, so the groups stay together at the top of a tall window.
    page->addStretch(1);
}

// A palette change can arrive before build() has made the cards, hence the test for an empty map.
// Selecting the current format again is enough to resolve each badge's colours anew, and the
// choice stays as it was.
void DataExportView::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The card badges take their colours from the palette: a switch of appearance repaints them.
    if (event->type() == QEvent::PaletteChange && !m_cards.empty())
        selectFormat(m_format);
}

// Brings the cards, the footer, the Markdown options and the export button in line with one
// format. Exactly one card ends up checked, since each is compared with the chosen format. The
// cards stay enabled during an export.
void DataExportView::selectFormat(PortableExportFormat format)
{
    m_format = format;
    for (const auto& [each, card] : m_cards) {
        const bool selected = each == format;
        card->setChecked(selected);
        m_cardChecks[each]->setVisible(selected);
        // The colours are resolved for this widget each time, because a style sheet and a pixmap
        // hold fixed colours and do not follow the theme by themselves.
        const QColor background = (selected ? AppTheme::Colors::primaryAction
                                            : AppTheme::Colors::secondaryActionBackground).resolve(this);
        const QColor foreground = (selected ? AppTheme::Colors::primaryActionForeground
                                            : AppTheme::Colors::secondaryActionForeground).resolve(this);
        m_cardIcons[each]->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 8px;").arg(background.name()));
        m_cardIcons[each]->setPixmap(SymbolIcon::icon(portableexportformat::icon(each), foreground).pixmap(24, 24));
    }
    m_formatFooter->setText(exportFormatFooter(format));
    m_markdownOptions->setVisible(format != PortableExportFormat::json);
    // The button's text names the format, as in "Export JSON", so it has to be set again after a
    // change.
    refreshExporting();
}

// Returns the five totals in the order documents, profiles, events, worldbuilding, assets. The
// store is asked on every call, so the result is current and not what the labels last showed. The
// casts to qint64 are needed because a braced list does not allow narrowing from an unsigned size.
std::array<qint64, 5> DataExportView::counts() const
{
    // Every document of the library's catalog is exported, so every one is counted.
    const qint64 documents = m_env.library ? qint64(m_env.library->documentCatalog().size()) : 0;
    return {documents, qint64(fetchForExport<EntityProfile>(m_env.context).size()),
            qint64(fetchForExport<TimelineEvent>(m_env.context).size()), worldbuildingForExport(m_env.context).totalCount(),
            qint64(fetchForExport<WorkspaceAsset>(m_env.context).size())};
}

// Writes each total in two places: with 3 documents, the section row reads "3 documents" and the
// summary shows "3". Each suffix begins with its own space.
void DataExportView::refreshCounts()
{
    const auto values = counts();
    const QStringList suffixes{tr(" documents"), tr(" characters, locations, items"), tr(" events"),
                               tr(" worlds, cultures, lore, species, languages, and links"),
                               tr(" workspace files. Full Backup downloads required Cloud Folder files before copying them.")};
    for (int i = 0; i < 5; ++i) {
        m_countLines[i]->setText(QString::number(values[i]) + suffixes[i]);
        m_summary[i]->setText(QString::number(values[i]));
    }
}

// At least one section must be both ticked and not empty. With 12 documents and no events, ticking
// only Timeline gives false, and ticking Documents as well gives true.
bool DataExportView::hasDataToExport() const
{
    const auto values = counts();
    return (m_documents->isChecked() && values[0] > 0) || (m_profiles->isChecked() && values[1] > 0)
        || (m_timeline->isChecked() && values[2] > 0) || (m_worldbuilding->isChecked() && values[3] > 0)
        || (m_assets->isChecked() && values[4] > 0);
}

// The one place that turns m_exporting and m_format into the button's look. It changes neither of
// them, so whoever does must call it afterwards.
void DataExportView::refreshExporting()
{
    m_exportButton->setEnabled(!m_exporting);
    m_exportButton->setSymbol(m_exporting ? QString() : QStringLiteral("square.and.arrow.up"));
    // The button draws its own text only when idle; while exporting the row of spinner and
    // label stands in for it.
    m_exportButton->setText(m_exporting ? QString() : tr("Export ") + exportFormatName(m_format));
    // An empty name while idle lets assistive technologies fall back to the button's text; during
    // an export that text is empty, so the name has to carry the state.
    m_exportButton->setAccessibleName(m_exporting ? tr("Exporting...") : QString());
    m_spinner->setVisible(m_exporting);
    m_exportingLabel->setVisible(m_exporting);
}

// Shows one alert at a time and reports the failure. open() does not wait for the user, so
// exportFailed is emitted while the alert is on the screen.
void DataExportView::showError(const QString& message)
{
    m_errorMessage = message;
    // The earlier alert is only scheduled for deletion, so it may still exist when the new one
    // takes its place.
    if (m_errorAlert)
        m_errorAlert->deleteLater();
    // The title stands in the alert too: the desktop shows a dialog's window title only in its frame,
    // and some desktops not at all.
    m_errorAlert = new QMessageBox(QMessageBox::Warning, tr("Export Error"), tr("Export Error"), QMessageBox::Ok, this);
    m_errorAlert->setInformativeText(message);
    // The two labels are found by the object names Qt gives them inside a message box. If a name
    // is not found, that step is skipped and the alert still works, only with plainer text.
    QFont bold = m_errorAlert->font();
    bold.setBold(true);
    if (auto* heading = m_errorAlert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        heading->setFont(bold);
    // A long reason reads better on a few wide lines than on many narrow ones.
    if (auto* reason = m_errorAlert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        reason->setMinimumWidth(340);
    m_errorAlert->setWindowModality(Qt::WindowModal);
    m_errorAlert->setAttribute(Qt::WA_DeleteOnClose);
    // The comparison is needed because an alert that has been replaced is destroyed after
    // m_errorAlert already points to the new one; clearing the pointer without it would lose the
    // alert now on the screen.
    connect(m_errorAlert, &QObject::destroyed, this, [this, alert = m_errorAlert] {
        if (m_errorAlert == alert)
            m_errorAlert = nullptr;
    });
    m_errorAlert->open();
    emit exportFailed(message);
}

// Starts at most one export at a time: a second call while one runs returns at once. With nothing
// to write it shows an error and leaves the exporting state untouched.
void DataExportView::performExport()
{
    if (m_exporting)
        return;
    if (!hasDataToExport()) {
        showError(tr("No exportable data was found for the selected sections. Make sure at least one section with "
                     "data is enabled, then try again."));
        return;
    }
    // The checkboxes are read once, here. Ticking or clearing one while the export runs has no
    // effect on that run.
    DataExportOptions options;
    options.includeDocuments = m_documents->isChecked();
    options.includeProfiles = m_profiles->isChecked();
    options.includeTimeline = m_timeline->isChecked();
    options.includeWorldbuilding = m_worldbuilding->isChecked();
    options.includeAssets = m_assets->isChecked();
    options.useObsidianLinks = m_obsidian->isChecked();
    options.includeFrontmatter = m_frontmatter->isChecked();
    // Set before runExport() because a QCoro task runs at once up to its first wait. A failure in
    // that stretch clears the flag through failBeforeStart(), and setting it after the call would
    // leave the button stuck on "Exporting...".
    m_exporting = true;
    refreshExporting();
    runExport(m_format, options);
}

namespace {

// The records as the store holds them now.
PortabilityInputs gatherForExport(store::ModelContext* context, const DataExportOptions& options)
{
    PortabilityInputs inputs;
    inputs.options = options;
    if (options.includeProfiles)
        inputs.profiles = fetchByNameForExport<EntityProfile>(context);
    if (options.includeTimeline)
        inputs.events = fetchForExport<TimelineEvent>(context, {store::sortBy(&TimelineEvent::timelinePosition)});
    if (options.includeAssets)
        inputs.assets = fetchForExport<WorkspaceAsset>(context,
                                                       {store::sortBy(&WorkspaceAsset::updatedAt, store::SortOrder::Reverse)});
    if (options.includeWorldbuilding)
        inputs.worldbuilding = worldbuildingForExport(context);
    return inputs;
}

} // namespace

// Format and options are taken by value, so the coroutine's frame has its own copies across the
// waits. The caller drops the returned task, and the coroutine runs on to its end without it.
QCoro::Task<void> DataExportView::runExport(PortableExportFormat format, DataExportOptions options)
{
    // The screen may close during the waits below; the export goes on all the same, and only
    // what it reports back needs the screen.
    QPointer<DataExportView> self(this);
    // A new number for each run; exportEnded() and failBeforeStart() compare it with m_generation.
    const quint64 generation = ++m_generation;
    // A copy, because the screen and its m_env may be gone after a wait.
    const Environment env = m_env;
    // Watched through a QPointer, since the service can be destroyed during a wait too.
    QPointer<DataPortabilityService> service(m_service);
    // Reports through the screen only if it is still open. The references it captures are to
    // variables in the coroutine's frame, so it must not be kept beyond this run.
    const auto fail = [&](const QString& message) {
        if (self)
            self->failBeforeStart(generation, message);
    };

    // Every document of the catalog, as last saved; files are read off the GUI thread and
    // decoded by the export's worker.
    std::vector<WritingDocument> documents;
    // Runs in step with `documents`: the same index means the same document, and nullopt means its
    // content is already loaded. If A is loaded and B is not, the lists are {A, B} and {nullopt,
    // bytes of B}. Each path below therefore pushes to both.
    std::vector<std::optional<SavedDocumentFile>> savedFiles;
    if (options.includeDocuments && env.library) {
        QPointer<DocumentManager> library(env.library);
        // The catalog is copied because it may change during the waits in the loop, which would
        // upset iteration over the live list.
        const std::vector<WritingDocument> catalog = library->documentCatalog();
        for (const WritingDocument& entry : catalog) {
            if (entry.isContentLoaded()) {
                documents.push_back(entry);
                savedFiles.push_back(std::nullopt);
                continue;
            }
            const auto bytes = co_await library->savedManuscripts().savedManuscriptBytes(entry);
            // Checked after every wait, before either object is used again.
            if (!library || !service)
                co_return;
            // Two failures meet here: an error while reading, and a read that worked but found no
            // file. The message tells them apart. Either one ends the whole run before the service
            // has started, so no export is written without that document.
            if (!bytes || !*bytes) {
                fail(tr("The document \"%1\" could not be read: %2")
                         .arg(entry.title, bytes ? tr("its file is missing.") : bytes.error().description()));
                co_return;
            }
            documents.push_back(entry);
            // The format goes along with the bytes because the decoding happens later, in the
            // export's worker.
            savedFiles.push_back(SavedDocumentFile{(*bytes)->data, entry.savedFormat()});
        }
    }
    // The records as the store holds them now: these are what the export writes, so a file
    // still arriving from the cloud folder is waited for before it is copied.
    PortabilityInputs inputs = gatherForExport(env.context, options);
    // JSON skips this step, as does a run with assets unticked or none in the store; the others
    // wait here until the asset store has prepared the files.
    if (options.includeAssets && format != PortableExportFormat::json && !inputs.assets.empty()) {
        WorkspaceAssetStore& assetStore = *env.assetStore;
        auto token = std::make_shared<CancelFlag>();
        const auto prepared = co_await assetStore.prepareAssetsForBackup(inputs.assets, token);
        if (!service)
            co_return;
        // Assets that cannot be prepared end the run with the store's reason, before anything is
        // handed to the service.
        if (!prepared) {
            fail(prepared.error().description());
            co_return;
        }
    }
    // The format as chosen now, after every wait (while the screen is still open).
    if (self)
        format = self->m_format;
    inputs.documents = std::move(documents);
    inputs.savedFiles = std::move(savedFiles);
    // The callback holds the guarded pointer and not `this`, so a result that arrives after the
    // screen has closed is dropped while the written export stays.
    service->start(format, std::move(inputs), [self, generation](const Expected<QString, ExportError>& result) {
        if (self)
            self->exportEnded(generation, result);
    });
}

} // namespace mirefell
