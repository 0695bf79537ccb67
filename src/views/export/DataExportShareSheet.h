#pragma once
// The small sheet shown once an export is written: its name and full location, a button that
// shows it in the file manager, one that copies its path, and "Done". Every button closes the
// sheet. The sheet writes and moves nothing. The AI chat export shows it too.

#include <QDialog>
#include <QVariantList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace mirefell {

class DataExportShareSheet : public QDialog {
    Q_OBJECT
public:
    // Only the first item counts, and only when it is a local file path or file URL.
    explicit DataExportShareSheet(const QVariantList& items, QWidget* parent = nullptr);

    const std::optional<QString>& path() const { return m_path; }
    QPushButton* revealButton() const { return m_reveal; }
    QPushButton* copyPathButton() const { return m_copy; }
    QPushButton* doneButton() const { return m_done; }

    // What shows a file in the file manager; by default the file manager shows it selected.
    // Tests replace it.
    static void setRevealerForTesting(std::function<void(const QString&)> revealer);

private:
    std::optional<QString> m_path;
    QPushButton* m_reveal = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace mirefell
