#include "views/settings/SettingsContainerView.h"
#include "views/components/WindowKeys.h"
#include "views/components/WindowPlacement.h"

#include "services/variant/SoftwareUpdater.h"
#include "theme/SymbolIcon.h"
#include "views/settings/AISettingsView.h"
#include "views/settings/OnDeviceModelSettingsView.h"
#include "views/settings/GeneralSettingsView.h"
#include "views/settings/SoftwareUpdateSettingsView.h"
#include "views/components/WheelFocusGuard.h"

#include <QGuiApplication>
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace SettingsTabs {

QString toRaw(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("General");
    case SettingsTab::ai:
        return QStringLiteral("AI");
    case SettingsTab::updates:
        return QStringLiteral("Updates");
    }
    return {};
}

std::optional<SettingsTab> fromRaw(QStringView raw)
{
    if (raw == u"General")
        return SettingsTab::general;
    if (raw == u"AI")
        return SettingsTab::ai;
    if (raw == u"Updates")
        return SettingsTab::updates;
    return std::nullopt;
}

QString iconName(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gearshape");
    case SettingsTab::ai:
        return QStringLiteral("brain");
    case SettingsTab::updates:
        return QStringLiteral("arrow.down.circle");
    }
    return {};
}

const std::vector<SettingsTab>& visibleTabs()
{
    static const std::vector<SettingsTab> tabs{SettingsTab::general, SettingsTab::ai, SettingsTab::updates};
    return tabs;
}

} // namespace SettingsTabs

SettingsContainerView::SettingsContainerView(bool embedded, QWidget* parent) : QWidget(parent), m_embedded(embedded)
{
    setObjectName(QStringLiteral("SettingsContainerView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    for (SettingsTab tab : SettingsTabs::visibleTabs()) {
        QWidget* page = nullptr;
        if (tab == SettingsTab::general) {
            page = new GeneralSettingsView(m_tabs);
        } else if (tab == SettingsTab::ai) {
            auto* aiPage = new AISettingsView({}, true, m_tabs);
            aiPage->setOnDeviceGroup(new OnDeviceModelSettingsView());
            page = aiPage;
        } else {
            page = new SoftwareUpdateSettingsView(SoftwareUpdater::shared(), m_tabs);
        }
        m_tabs->addTab(page, SymbolIcon::icon(SettingsTabs::iconName(tab)), SettingsTabs::toRaw(tab));
    }
    m_tabs->setCurrentIndex(0);
    column->addWidget(m_tabs);
    setMinimumSize(560, 550);
    // The pages scroll under the wheel; their sliders change only when the author means it, and
    // their pop-up pickers only through their menus and keys.
    WheelFocusGuard::install(this, WheelFocusGuard::Menus::neverTakeTheWheel);
}

SettingsTab SettingsContainerView::selectedTab() const
{
    return SettingsTabs::visibleTabs()[size_t(std::max(0, m_tabs->currentIndex()))];
}

void SettingsContainerView::setSelectedTab(SettingsTab tab)
{
    const auto& tabs = SettingsTabs::visibleTabs();
    const auto it = std::find(tabs.begin(), tabs.end(), tab);
    if (it != tabs.end())
        m_tabs->setCurrentIndex(int(it - tabs.begin()));
}

QWidget* SettingsContainerView::showWindow(QWidget* parent)
{
    static QPointer<QWidget> window;
    // A window-modal dialog over `parent` (the simple editor, an assistant sheet) blocks input to
    // every other window in `parent`'s family, preferences included; asked for from within such a
    // dialog, the window belongs to the dialog while it is up, so it stays usable.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && parent && modal != window) {
        for (QWidget* above = modal->parentWidget(); above; above = above->parentWidget()) {
            if (above == parent->window()) {
                parent = modal;
                break;
            }
        }
    }
    if (window && window->parentWidget() != parent) {
        window->setParent(parent, window->windowFlags());
    }
    if (!window) {
        window = new SettingsContainerView(false, parent);
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QObject::tr("Preferences"));
        // Ctrl+W is the desktop form of the window's close command; Escape is left to the pages.
        WindowKeys::closeOnCtrlW(window);
        // Never taller or wider than the screen it opens on (a small screen, or a large
        // scaling): the pages scroll, so a shorter window loses nothing.
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const QSize room = screen ? screen->availableGeometry().size() : QSize(620, 640);
        window->setMinimumSize(window->minimumSize().boundedTo(room));
        window->resize(QSize(620, 640).boundedTo(room));
        WindowPlacement::centre(window, parent ? parent->window() : nullptr);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace mirefell
