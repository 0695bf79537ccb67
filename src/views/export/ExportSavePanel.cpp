#include "views/export/ExportSavePanel.h"

#include <QFileInfo>
#include <QLineEdit>

namespace mirefell {

ExportSavePanel::ExportSavePanel(QWidget* parent, const QString& title, const QString& startPath,
                                 const QString& filter, QStringList extensions)
    : QFileDialog(parent, title, QFileInfo(startPath).absolutePath(), filter), m_extensions(std::move(extensions))
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    if (!m_extensions.isEmpty())
        setDefaultSuffix(m_extensions.first());
    selectFile(QFileInfo(startPath).fileName());
}

QString ExportSavePanel::withExtension(const QString& path, const QStringList& extensions)
{
    if (path.isEmpty() || extensions.isEmpty())
        return path;
    const QString name = QFileInfo(path).fileName();
    for (const QString& extension : extensions) {
        const QString suffix = u'.' + extension;
        // ".pdf" alone is a hidden file's name, not a name with its extension.
        if (name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size())
            return path;
    }
    // Qt's own default suffix goes only on names without any dot ("Vol. 2" has one).
    return path.endsWith(u'.') ? path + extensions.first() : path + u'.' + extensions.first();
}

QString ExportSavePanel::ask(QWidget* parent, const QString& title, const QString& startPath, const QString& filter,
                             const QStringList& extensions)
{
    ExportSavePanel panel(parent, title, startPath, filter, extensions);
    if (panel.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = panel.selectedFiles();
    return chosen.isEmpty() ? QString() : withExtension(chosen.first(), extensions);
}

void ExportSavePanel::accept()
{
    const QStringList files = selectedFiles();
    if (files.size() == 1 && !files.first().isEmpty() && !QFileInfo(files.first()).isDir()) {
        // The name field keeps what was typed while it has the focus, whatever selectFile asks,
        // so the extension goes into the field itself, in the form (bare name or path) typed.
        auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (field && !field->text().isEmpty())
            field->setText(withExtension(field->text(), m_extensions));
        else if (const QString fixed = withExtension(files.first(), m_extensions); fixed != files.first())
            selectFile(fixed);
    }
    QFileDialog::accept();
}

} // namespace mirefell
