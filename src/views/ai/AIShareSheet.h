#pragma once

// The small sheet shown after a chat was exported to a file: the title "Share", the file's name,
// and buttons that show the file in the file manager or put its path on the clipboard. Only the
// first item is used, and only when it is a local file (a file URL, or an absolute path); any
// other list shows the title alone. Presenting and closing the sheet belong to its host.

#include <QDialog>
#include <QVariantList>

#include <functional>
#include <optional>

class QPushButton;

namespace mirefell {

class AIShareSheet : public QDialog {
    Q_OBJECT
public:
    explicit AIShareSheet(const QVariantList& items, QWidget* parent = nullptr);

    const std::optional<QString>& filePath() const { return m_path; }
    QPushButton* revealButton() const { return m_reveal; }
    QPushButton* copyPathButton() const { return m_copy; }

    // Replaces the file manager call (tests); an empty function restores it.
    static void setRevealerForTesting(std::function<void(const QString&)> revealer);

private:
    std::optional<QString> m_path;
    QPushButton* m_reveal = nullptr;
    QPushButton* m_copy = nullptr;
};

} // namespace mirefell
