#pragma once
// The save panel of an export. Whatever name the author types, the file written carries the
// format's extension: "Marsh", "Vol. 2" and "Marsh." become "Marsh.pdf", "Vol. 2.pdf" and
// "Marsh.pdf", while a name that already ends in one of the format's extensions stays as typed.
// The extension is added before the panel checks the name, so the question about replacing a
// file is asked of the file that will really be written. Qt's own dialog, so that check is ours
// on every desktop.

#include <QFileDialog>
#include <QStringList>

namespace mirefell {

class ExportSavePanel : public QFileDialog {
    Q_OBJECT
public:
    // `extensions` without the dot, the first one the one added; `startPath` is the folder and
    // proposed name the panel opens on.
    ExportSavePanel(QWidget* parent, const QString& title, const QString& startPath, const QString& filter,
                    QStringList extensions);

    // `path` ending in one of `extensions` (compared without regard to case), else with the
    // first one added; an empty path stays empty.
    static QString withExtension(const QString& path, const QStringList& extensions);
    // Asks modally and returns the chosen file with its extension, or an empty text when the
    // author cancelled.
    static QString ask(QWidget* parent, const QString& title, const QString& startPath, const QString& filter,
                       const QStringList& extensions);

    const QStringList& extensions() const { return m_extensions; }

protected:
    void accept() override;

private:
    QStringList m_extensions;
};

} // namespace mirefell
