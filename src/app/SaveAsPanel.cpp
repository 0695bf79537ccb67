#include "app/SaveAsPanel.h"

#include "platform/text/ContentType.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibrarySaveAs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPromise>
#include <QStandardPaths>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace mirefell {

namespace {

QString formatName(const QString& contentType)
{
    if (contentType == contentTypes::docx)
        return SaveAsPanel::tr("Word Document");
    if (contentType == contentTypes::doc)
        return SaveAsPanel::tr("Word 97 Document");
    if (contentType == contentTypes::rtf)
        return SaveAsPanel::tr("Rich Text Document");
    if (contentType == contentTypes::html)
        return SaveAsPanel::tr("HTML Document");
    if (contentType == contentTypes::markdown)
        return SaveAsPanel::tr("Markdown Document");
    if (contentType == contentTypes::plainText)
        return SaveAsPanel::tr("Plain Text");
    return QString();
}

} // namespace

QString SaveAsPanel::nameFilter(const Request& request)
{
    const QString name = formatName(request.contentType);
    if (name.isEmpty() || request.fileExtension.isEmpty())
        return tr("All Files (*)");
    return QStringLiteral("%1 (*.%2)").arg(name, request.fileExtension);
}

QString SaveAsPanel::proposedFileName(const QString& name)
{
    // Only what no file name here can hold changes: a slash would name a folder, and NUL ends
    // the name. Every other character of the title stays.
    QString proposed = name;
    proposed.replace(u'/', u'_');
    proposed.replace(QChar(u'\0'), u'_');
    return proposed;
}

QString SaveAsPanel::withExtension(const QString& path, const QString& extension)
{
    if (extension.isEmpty() || path.isEmpty())
        return path;
    const QString suffix = u'.' + extension;
    if (path.endsWith(suffix, Qt::CaseInsensitive) && QFileInfo(path).fileName().size() > suffix.size())
        return path;
    return path.endsWith(u'.') ? path + extension : path + suffix;
}

SaveAsPanel::SaveAsPanel(const Request& request, QWidget* parent, const QString& directory)
    : QFileDialog(parent, request.title), m_request(request)
{
    setObjectName(QStringLiteral("saveAsPanel"));
    // Qt's own dialog: the toggle is placed inside it.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    setNameFilter(nameFilter(request));
    setDefaultSuffix(request.fileExtension);
    setDirectory(directory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : directory);
    selectFile(proposedFileName(request.suggestedName));
    if (request.showsSwitchToggle) {
        // The panel's accessory: the toggle centred in a strip of its own size, with the
        // style's default padding on all four edges.
        auto* accessory = new QWidget(this);
        accessory->setObjectName(QStringLiteral("saveAsAccessory"));
        accessory->setFixedSize(300, 44);
        auto* padding = new QHBoxLayout(accessory);
        m_switch = new QCheckBox(tr("Switch to new file"), accessory);
        m_switch->setObjectName(QStringLiteral("switchToNewFile"));
        m_switch->setChecked(true);
        padding->addWidget(m_switch, 0, Qt::AlignCenter);
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignHCenter);
        else
            layout()->addWidget(accessory);
    }
}

void SaveAsPanel::accept()
{
    // The name gets the format's extension before the dialog checks it, so the question about
    // replacing a file is asked of the file that will really be written.
    const QStringList files = selectedFiles();
    if (files.size() == 1 && !QFileInfo(files.first()).isDir()) {
        const QString fixed = withExtension(files.first(), m_request.fileExtension);
        if (fixed != files.first())
            selectFile(fixed);
    }
    QFileDialog::accept();
}

std::optional<SaveAsPanel::Choice> SaveAsPanel::choice() const
{
    if (result() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    Choice choice;
    choice.path = withExtension(files.first(), m_request.fileExtension);
    choice.switchToNewFile = m_switch && m_switch->isChecked();
    return choice;
}

QCoro::Task<std::optional<SaveAsPanel::Choice>> SaveAsPanel::ask(Request request)
{
    auto* panel = new SaveAsPanel(request, QApplication::activeWindow());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The answer comes once: from the panel's end, or as a cancel when the panel goes away
    // with its window before it ended.
    auto promise = std::make_shared<QPromise<std::optional<Choice>>>();
    QFuture<std::optional<Choice>> answer = promise->future();
    promise->start();
    const auto settle = [promise](std::optional<Choice> choice) {
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(choice));
        promise->finish();
    };
    connect(panel, &QDialog::finished, panel, [panel, settle](int) { settle(panel->choice()); });
    connect(panel, &QObject::destroyed, [settle] { settle(std::nullopt); });
    panel->show();
    panel->raise();
    panel->activateWindow();
    co_return co_await answer;
}

void SaveAsPanel::install(DocumentManager& library)
{
    library.documentSaveAs().setPanel(&SaveAsPanel::ask);
}

} // namespace mirefell
