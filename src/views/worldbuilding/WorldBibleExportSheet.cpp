/*
 * Lets the user choose a format, a title and a contents table, asks for a file, and writes the
 * world bible there. Control runs from chooseFile through the save panel to exportTo, which turns
 * the records into Markdown text on the GUI thread and hands that text to writeWorldBible on a
 * worker. setRunning brackets the worker's run: m_running locks the inputs, refuses a second
 * export and keeps reject from closing the sheet. The watcher's finished handler ends that state,
 * then either reports the failure and leaves the sheet open or closes it and opens the share
 * sheet.
 */
#include "views/worldbuilding/WorldBibleExportSheet.h"

#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/worldbuilding/WorldbuildingDashboardState.h"
#include "views/export/DataExportShareSheet.h"
#include "views/export/ExportSavePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace mirefell {

namespace {

// The page or PDF of a world bible text, written to `path`; the reason on failure, else nothing.
std::optional<QString> writeWorldBible(const QString& markdown, const QString& title, WorldbuildingExportFormat format,
                                       const QString& path)
{
    // Runs on a worker thread, so it works from its arguments alone and touches no widget or
    // record. The title matters to the HTML case; the other two formats take the Markdown text as
    // it is.
    Expected<void, QString> saved;
    switch (format) {
    case WorldbuildingExportFormat::markdown:
        saved = WorldbuildingExportService::saveMarkdown(markdown, path);
        break;
    case WorldbuildingExportFormat::html:
        saved = WorldbuildingExportService::saveHTML(WorldbuildingExportService::convertMarkdownToHTML(markdown, title),
                                                     path);
        break;
    case WorldbuildingExportFormat::pdf: {
        const auto pdf = WorldbuildingExportService::markdownToPDF(markdown);
        // Making the PDF can fail before there is anything to save, so this case returns its
        // reason early. The save failures of the three formats share the check below the switch.
        if (!pdf)
            return WorldbuildingExportService::description(pdf.error());
        saved = WorldbuildingExportService::savePDF(*pdf, path);
        break;
    }
    }
    if (!saved)
        return saved.error();
    // An empty optional means success here, so callers must read a value as a failure.
    return std::nullopt;
}

} // namespace

WorldBibleExportSheet::WorldBibleExportSheet(WorldbuildingDashboardState& state, QWidget* parent)
    : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("worldBibleExportSheet"));
    setWindowTitle(tr("Export World Bible"));
    // Blocks the parent window while the sheet is up, but not the application's other windows.
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    column->addWidget(new ThemeLabel(tr("Export World Bible"), AppTheme::Colors::textPrimary,
                                     AppTheme::Typography::headline(), this));
    auto* explanation = new ThemeLabel(
        tr("Every worldbuilding record this window shows, with its characters, in one document."),
        AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    auto* form = new QFormLayout;
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("worldBibleFormatPicker"));
    // Each item carries its enum value as data, and format() reads that back, so items can be
    // reordered or retranslated freely. The first item added becomes the current one, which makes
    // PDF the initial choice.
    m_format->addItem(tr("PDF"), int(WorldbuildingExportFormat::pdf));
    m_format->addItem(tr("Markdown"), int(WorldbuildingExportFormat::markdown));
    m_format->addItem(tr("HTML Page"), int(WorldbuildingExportFormat::html));
    form->addRow(tr("Format:"), m_format);
    m_title = new QLineEdit(WorldbuildingExportOptions::defaults().title, this);
    m_title->setObjectName(QStringLiteral("worldBibleTitleField"));
    form->addRow(tr("Title:"), m_title);
    m_contents = new QCheckBox(tr("Table of contents"), this);
    m_contents->setChecked(true);
    form->addRow(QString(), m_contents);
    column->addLayout(form);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("worldBibleExportProgress"));
    // A range of 0 to 0 puts the bar in its busy state, since the worker reports no percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(tr("Exporting"));
    m_progress->hide();
    column->addWidget(m_progress);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_export = new QPushButton(tr("Export…"), this);
    m_export->setObjectName(QStringLiteral("worldBibleExportButton"));
    m_export->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_export);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &WorldBibleExportSheet::reject);
    connect(m_export, &QPushButton::clicked, this, &WorldBibleExportSheet::chooseFile);
    // The same condition stands in setRunning; keep the two in step. A title of spaces counts as
    // empty, because exportTo trims it.
    connect(m_title, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_export->setEnabled(!m_running && !text.trimmed().isEmpty()); });
}

WorldbuildingExportFormat WorldBibleExportSheet::format() const
{
    return WorldbuildingExportFormat(m_format->currentData().toInt());
}

// Builds the proposed name in three steps: trim, replace, add the extension. "Saga: Part 1/2" as
// PDF becomes "Saga- Part 1-2.pdf".
QString WorldBibleExportSheet::fileName(const QString& title, WorldbuildingExportFormat format)
{
    QString name = title.trimmed();
    for (QChar& ch : name)
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch.category() == QChar::Other_Control)
            ch = u'-';
    // An empty title gives "World Bible.pdf". A leading dot would make a hidden file on Unix
    // systems, so ".notes" as Markdown becomes "World Bible.notes.md".
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("World Bible"));
    switch (format) {
    case WorldbuildingExportFormat::markdown:
        return name + QStringLiteral(".md");
    case WorldbuildingExportFormat::html:
        return name + QStringLiteral(".html");
    case WorldbuildingExportFormat::pdf:
        return name + QStringLiteral(".pdf");
    }
    // Reached when the value matches none of the enumerators; the name then goes out without an
    // extension.
    return name;
}

// Cancel, the Escape key and closing the window all arrive here, so this one check covers them.
void WorldBibleExportSheet::reject()
{
    // The file is being written: the sheet stays until it is done.
    if (m_running)
        return;
    QDialog::reject();
}

void WorldBibleExportSheet::chooseFile()
{
    if (m_running)
        return;
    // Checked before the panel opens, so nobody picks a file for an empty world.
    if (m_state.worldBibleData().isEmpty()) {
        showFailure(WorldbuildingExportService::description(WorldbuildingExportService::ExportError::noContent));
        return;
    }
    QString filter;
    QString suffix;
    // The suffixes must match the extensions fileName adds, as the panel gets both the proposed
    // name and the suffix.
    switch (format()) {
    case WorldbuildingExportFormat::markdown:
        filter = tr("Markdown (*.md)");
        suffix = QStringLiteral("md");
        break;
    case WorldbuildingExportFormat::html:
        filter = tr("HTML Page (*.html)");
        suffix = QStringLiteral("html");
        break;
    case WorldbuildingExportFormat::pdf:
        filter = tr("PDF (*.pdf)");
        suffix = QStringLiteral("pdf");
        break;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto* dialog = new ExportSavePanel(this, tr("Export World Bible"),
                                       QDir(folder).filePath(fileName(m_title->text(), format())), filter, {suffix});
    dialog->setObjectName(QStringLiteral("worldBibleSavePanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!path.isEmpty())
            exportTo(path);
    });
    // open() returns at once; the export goes on from fileSelected, and cancelling the panel
    // leaves the sheet as it was.
    dialog->open();
}

void WorldBibleExportSheet::exportTo(const QString& path)
{
    WorldbuildingExportOptions options = WorldbuildingExportOptions::defaults();
    options.title = m_title->text().trimmed();
    options.includeTableOfContents = m_contents->isChecked();
    // The records are read here, on their own thread; the worker gets text only.
    const auto markdown = WorldbuildingExportService().exportToMarkdown(m_state.worldBibleData(), options);
    if (!markdown) {
        showFailure(WorldbuildingExportService::description(markdown.error()));
        return;
    }
    // Set after the Markdown has succeeded, so the early return above has no running state to
    // undo.
    setRunning(true);
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    // Connected before setFuture, so a worker that finishes quickly cannot signal before the
    // handler is in place.
    connect(watcher, &QFutureWatcher<std::optional<QString>>::finished, this, [this, watcher, path] {
        const std::optional<QString> failure = watcher->result();
        // The result is taken first, and deletion is deferred because this code runs inside the
        // watcher's own signal.
        watcher->deleteLater();
        setRunning(false);
        if (failure) {
            showFailure(*failure);
            return;
        }
        emit exported(path);
        // Parented to the sheet's parent, since a child of this sheet would disappear when
        // accept() closes it.
        auto* share = new DataExportShareSheet({path}, parentWidget());
        share->setAttribute(Qt::WA_DeleteOnClose);
        share->setObjectName(QStringLiteral("worldBibleShareSheet"));
        accept();
        share->open();
    });
    // QtConcurrent copies these arguments, and format() is evaluated here on the GUI thread, so
    // the worker never reads the combo box.
    watcher->setFuture(QtConcurrent::run(writeWorldBible, *markdown, options.title, format(), path));
}

void WorldBibleExportSheet::setRunning(bool running)
{
    m_running = running;
    m_progress->setVisible(running);
    m_export->setEnabled(!running && !m_title->text().trimmed().isEmpty());
    m_cancel->setEnabled(!running);
    m_format->setEnabled(!running);
    m_title->setEnabled(!running);
    m_contents->setEnabled(!running);
}

void WorldBibleExportSheet::showFailure(const QString& reason)
{
    // Shown without blocking; the box deletes itself when closed and the sheet keeps its title and
    // format for another try.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Export Failed"), tr("The world bible could not be exported."),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("worldBibleExportErrorAlert"));
    box->setInformativeText(reason);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace mirefell
