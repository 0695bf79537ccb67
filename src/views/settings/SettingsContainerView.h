#pragma once
// The settings page: one tab per settings page, General first every time it is created. It
// follows the author's appearance choice like the rest of the application.

#include <QWidget>

#include <vector>

#include <optional>

class QTabWidget;

namespace mirefell {

enum class SettingsTab { general, ai, updates };

namespace SettingsTabs {
QString toRaw(SettingsTab tab); // also the tab's title
std::optional<SettingsTab> fromRaw(QStringView raw);
QString iconName(SettingsTab tab);
// The tabs shown, in order.
const std::vector<SettingsTab>& visibleTabs();
} // namespace SettingsTabs

class SettingsContainerView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsContainerView(bool embedded = false, QWidget* parent = nullptr);

    SettingsTab selectedTab() const;
    void setSelectedTab(SettingsTab tab);
    QTabWidget* tabs() const { return m_tabs; }

    // The standalone window (Edit > Preferences…): one per application, raised when open.
    static QWidget* showWindow(QWidget* parent = nullptr);

private:
    bool m_embedded;
    QTabWidget* m_tabs;
};

} // namespace mirefell
