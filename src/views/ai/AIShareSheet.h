#pragma once
// The small "Share" sheet the assistant sheet shows once a chat is written to a file: the file's
// name, "Show in File Manager" (the file manager opens with the file selected), "Copy Path" (the
// file-system path as plain text) and "Share..." (a menu that opens the file in its default
// application or copies the file itself for pasting into a file manager or a mail). Only the
// first item counts, and only when it is a local file; otherwise the sheet shows its title alone.
// The sheet has no close button of its own: its buttons leave it open and Escape closes it.

#include <QDialog>
#include <QVariantList>

#include <optional>

class QLabel;
class QPushButton;

namespace mirefell {

class AIShareSheet : public QDialog {
    Q_OBJECT
public:
    explicit AIShareSheet(const QVariantList& items, QWidget* parent = nullptr);

    const std::optional<QString>& path() const { return m_path; }
    QLabel* nameLabel() const { return m_name; }
    QPushButton* revealButton() const { return m_reveal; }
    QPushButton* copyPathButton() const { return m_copy; }
    QPushButton* shareButton() const { return m_share; }

private:
    std::optional<QString> m_path;
    QLabel* m_name = nullptr;
    QPushButton* m_reveal = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_share = nullptr;
};

} // namespace mirefell
