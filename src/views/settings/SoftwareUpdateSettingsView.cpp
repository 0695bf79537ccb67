/*
 * Builds the pane that shows the running version, starts an update check and explains the update
 * policy. Clicks and the check box go straight to the updater, and outcomes come back through its
 * checkFinished signal to showResult(), which fills a line that stays hidden until there is
 * something to say. The pane keeps a reference to the updater, which must outlive it.
 * presentUpdateFound() stands apart from the pane's widgets and puts the same kind of result into
 * a message box.
 */
#include "views/settings/SoftwareUpdateSettingsView.h"

#include "services/variant/SoftwareUpdater.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The secondary colour is resolved whenever the line paints, so it follows a switch of
// appearance.
QWidget* policyLine(const char* icon, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new SymbolView(QString::fromLatin1(icon), 14, AppTheme::Colors::textSecondary, row);
    // Aligned to the top, so the icon stays beside the first line when the text wraps.
    layout->addWidget(symbol, 0, Qt::AlignTop);
    auto* label = new ThemeLabel(text, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), row);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

// A known major version is named, so 3 gives "v3.x updates"; without one the sentence speaks of
// the same major version in general.
QString SoftwareUpdateSettingsView::sameMajorUpdateText(std::optional<qint64> major)
{
    if (major)
        return tr("This app receives v%1.x updates from its update feed.").arg(*major);
    return tr("This app receives updates of the same major version from its update feed.");
}

SoftwareUpdateSettingsView::SoftwareUpdateSettingsView(SoftwareUpdater& updater, QWidget* parent)
    : QWidget(parent), m_updater(updater)
{
    setObjectName(QStringLiteral("SoftwareUpdateSettingsView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 20);

    auto* updates = new QGroupBox(tr("Software Updates"), this);
    auto* column = new QVBoxLayout(updates);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* product = new QLabel(QStringLiteral("Mirefell"), updates);
    product->setFont(AppTheme::Typography::headline());
    names->addWidget(product);
    auto* version = new ThemeLabel(SoftwareUpdater::currentVersionDisplay(), AppTheme::Colors::textSecondary, QFont(), updates);
    names->addWidget(version);
    top->addLayout(names);
    top->addStretch(1);
    auto* checkNow = new StyledButton(tr("Check Now"), PrimaryButtonStyle{}, updates);
    checkNow->setSymbol(QStringLiteral("arrow.clockwise"));
    m_checkNow = checkNow;
    m_checkNow->setDefault(true);
    m_checkNow->setAccessibleDescription(tr("Checks for a newer version of Mirefell."));
    // Only the starting state; the canCheckForUpdatesChanged connection further down keeps the
    // button in step from then on.
    m_checkNow->setEnabled(updater.canCheckForUpdates());
    connect(m_checkNow, &QPushButton::clicked, &updater, &SoftwareUpdater::checkForUpdates);
    top->addWidget(m_checkNow);
    column->addLayout(top);
    m_result = new QLabel(updates);
    m_result->setWordWrap(true);
    // Whatever is set on this label is read as HTML, so showResult() has to escape the plain text
    // it puts in.
    m_result->setTextFormat(Qt::RichText);
    m_result->setOpenExternalLinks(true);
    m_result->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_result->hide();
    column->addWidget(m_result);
    m_automatic = new QCheckBox(tr("Automatically check for updates"), updates);
    m_automatic->setAccessibleDescription(tr("Allows Mirefell to periodically check for updates."));
    // Set before the signal is connected, so showing the current choice does not write it back to
    // the updater.
    m_automatic->setChecked(updater.automaticallyChecksForUpdates());
    connect(m_automatic, &QCheckBox::toggled, &updater, &SoftwareUpdater::setAutomaticallyChecksForUpdates);
    column->addWidget(m_automatic);
    page->addWidget(updates);

    auto* policy = new QGroupBox(tr("Update Policy"), this);
    auto* policyColumn = new QVBoxLayout(policy);
    policyColumn->setSpacing(6);
    policyColumn->addWidget(policyLine("arrow.down.circle",
                                       tr("Mirefell tells you when a new version is out and links to its download page; "
                                          "it never downloads or installs anything by itself."),
                                       policy));
    policyColumn->addWidget(policyLine("checkmark.seal", sameMajorUpdateText(SoftwareUpdater::currentMajorVersion()), policy));
    policyColumn->addWidget(policyLine("app.badge", tr("Builds from your distribution’s package manager update through it."), policy));
    page->addWidget(policy);
    page->addStretch(1);

    connect(&updater, &SoftwareUpdater::canCheckForUpdatesChanged, m_checkNow, &QPushButton::setEnabled);
    connect(&updater, &SoftwareUpdater::checkFinished, this, &SoftwareUpdateSettingsView::showResult);
    // A check may have finished before this pane was made; its signal will not come again, so the
    // kept result is shown now.
    if (updater.lastResult())
        showResult(*updater.lastResult());
}

// Turns a result into the HTML of the result line, replacing the text of an earlier check, and
// reveals the line.
void SoftwareUpdateSettingsView::showResult(const SoftwareUpdateCheckResult& result)
{
    QString text;
    switch (result.kind) {
    case SoftwareUpdateCheckResult::Kind::upToDate:
        text = tr("Mirefell is up to date.");
        break;
    case SoftwareUpdateCheckResult::Kind::updateAvailable:
        text = tr("Mirefell %1 is available.").arg(result.version.toHtmlEscaped());
        // Both values go into one arg() call, because an encoded URL can hold text that looks like
        // a place marker: with chained calls the "%2" in "a%2Fb" would be replaced by the link's
        // title. Escaping after encoding turns "&" into "&amp;" and keeps the address inside the
        // quoted attribute.
        if (result.downloadURL.isValid())
            text += QStringLiteral(" <a href=\"%1\">%2</a>")
                        .arg(result.downloadURL.toString(QUrl::FullyEncoded).toHtmlEscaped(), tr("Download page"));
        // Escaped first and broken into lines second, so "a<b" and "c" on two lines become
        // "a&lt;b<br/>c"; the other way round the breaks themselves would be escaped and show as
        // text.
        if (!result.notes.isEmpty())
            text += QStringLiteral("<br/>") + result.notes.toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>"));
        break;
    case SoftwareUpdateCheckResult::Kind::failed:
        text = result.errorMessage.toHtmlEscaped();
        break;
    }
    m_result->setText(text);
    m_result->show();
}

// Opens the alert and returns at once, without waiting for an answer. The box deletes itself when
// closed, so a caller that keeps the pointer must allow for it going away.
QMessageBox* SoftwareUpdateSettingsView::presentUpdateFound(QWidget* parent, const SoftwareUpdateCheckResult& result)
{
    auto* box = new QMessageBox(QMessageBox::Information, tr("Update Available"),
                                tr("Mirefell %1 is available.").arg(result.version), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("updateFoundAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Without release notes the box names the running version instead, so there is still something
    // to compare with.
    box->setInformativeText(result.notes.isEmpty()
                                ? tr("You have %1.").arg(SoftwareUpdater::currentVersion())
                                : result.notes);
    if (result.downloadURL.isValid()) {
        QPushButton* download = box->addButton(tr("Download Page"), QMessageBox::AcceptRole);
        // Copied, because the click comes after this function has returned, when the caller's
        // result may be gone.
        const QUrl url = result.downloadURL;
        QObject::connect(download, &QPushButton::clicked, box, [url] { QDesktopServices::openUrl(url); });
        // Return opens the download page when there is one; without a valid address "Later" is the
        // only button.
        box->setDefaultButton(download);
    }
    box->addButton(tr("Later"), QMessageBox::RejectRole);
    box->open();
    return box;
}

} // namespace mirefell
