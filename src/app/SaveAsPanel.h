#pragma once
// The save panel behind Save As, for the main window and every pop-out window: a file dialog
// titled "Save As" that proposes the document's title with the extension of the format it is
// saved in, offers that one format, lets the author create folders and, when the library asks
// for it, shows the "Switch to new file" toggle. The name the author confirms always ends in
// the format's extension, so the bytes and the name agree; a name with another extension gets
// the right one added (and the overwrite question is asked of that name).
//
// The panel opens on its own and does not block: the window behind it stays usable while it is
// open. Closing it, or its disappearing with the window it was shown over, is a cancel.

#include "services/library/LibrarySaveAs.h"

#include <QFileDialog>

#include <optional>

class QCheckBox;

namespace mirefell {

class SaveAsPanel : public QFileDialog {
    Q_OBJECT
public:
    using Request = LibrarySaveAs::PanelRequest;
    using Choice = LibrarySaveAs::PanelChoice;

    // `directory` is where the panel starts (the documents folder when empty).
    explicit SaveAsPanel(const Request& request, QWidget* parent = nullptr, const QString& directory = {});

    // The library's panel: shows one over the active window and answers the author's choice,
    // or none when the author cancels.
    static QCoro::Task<std::optional<Choice>> ask(Request request);
    // Installs ask() as the library's save panel.
    static void install(class DocumentManager& library);

    // The file name filter for a request: the format's name and its one extension.
    static QString nameFilter(const Request& request);
    // The name proposed for `name` (the title and its extension): only "/" and NUL, which no
    // file name can hold, become "_".
    static QString proposedFileName(const QString& name);
    // `path` with `extension` added unless it already ends in it (letter case aside).
    static QString withExtension(const QString& path, const QString& extension);

    // The toggle, or none when the request asked for no toggle.
    QCheckBox* switchToggle() const { return m_switch; }
    // The author's choice once the panel was accepted.
    std::optional<Choice> choice() const;

public slots:
    void accept() override;

private:
    Request m_request;
    QCheckBox* m_switch = nullptr;
};

} // namespace mirefell
