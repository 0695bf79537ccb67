#pragma once

// The "Text Size" submenu of the chat surfaces. It shows the four chat text sizes, with a
// checkmark on the one whose raw value the owner holds (an unknown value counts as the
// standard size), and writes the raw value of the size picked, even when it is already chosen.

#include <QMenu>

#include <functional>

namespace mirefell {

class AIChatTextSizeMenu : public QMenu {
    Q_OBJECT
public:
    using Reader = std::function<QString()>;
    using Writer = std::function<void(const QString&)>;

    AIChatTextSizeMenu(Reader selectedRawValue, Writer setSelectedRawValue, QWidget* parent = nullptr);

    // The symbol each item shows: "checkmark" on the current size, else "textformat.size".
    static QString itemSymbol(const QString& itemRawValue, const QString& selectedRawValue);

private:
    void rebuild();

    Reader m_read;
    Writer m_write;
};

} // namespace mirefell
