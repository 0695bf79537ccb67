/*
 * Builds a dialog around one path, taken from the first item it is given. The path is settled
 * before the widgets are made and decides the layout: with one, the file's name and the reveal and
 * copy buttons; without one, a short notice. Done is present in both cases, and each button ends
 * the dialog through accept().
 */
#include "views/export/DataExportShareSheet.h"

#include "platform/FileManagerReveal.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// One function for the whole process, empty until it is set. The click handler looks it up at the
// moment of the click, so a replacement also reaches sheets that are already open.
std::function<void(const QString&)>& shareSheetRevealer()
{
    static std::function<void(const QString&)> revealer;
    return revealer;
}

// Takes a file URL held as a QUrl, or a string that begins with a slash. A web URL or the string
// "report.zip" gives nullopt. Whether the file exists is not checked.
std::optional<QString> localPathOf(const QVariant& item)
{
    if (item.typeId() == QMetaType::QUrl) {
        const QUrl url = item.toUrl();
        if (url.isLocalFile())
            return url.toLocalFile();
        return std::nullopt;
    }
    if (item.typeId() == QMetaType::QString) {
        const QString text = item.toString();
        if (text.startsWith(u'/'))
            return text;
    }
    return std::nullopt;
}

} // namespace

void DataExportShareSheet::setRevealerForTesting(std::function<void(const QString&)> revealer)
{
    shareSheetRevealer() = std::move(revealer);
}

DataExportShareSheet::DataExportShareSheet(const QVariantList& items, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Export Ready"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(300, 200);
    if (!items.isEmpty())
        m_path = localPathOf(items.front());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(20);
    auto* title = new QLabel(tr("Export Ready"), this);
    title->setFont(AppTheme::Typography::headline());
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    // The reveal and copy buttons exist only in this branch, so revealButton() and
    // copyPathButton() return null for a sheet without a path. Their handlers can dereference
    // m_path because nothing changes it afterwards.
    if (m_path) {
        auto* name = new ThemeLabel(QFileInfo(*m_path).fileName(), AppTheme::Colors::textSecondary,
                                    AppTheme::Typography::font(AppTheme::Typography::TextStyle::subheadline, QFont::Normal), this);
        name->setAlignment(Qt::AlignCenter);
        name->setObjectName(QStringLiteral("exportName"));
        column->addWidget(name);

        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addStretch(1);
        auto* reveal = new StyledButton(tr("Show in File Manager"), PrimaryButtonStyle{}, this);
        m_reveal = reveal;
        m_reveal->setDefault(true);
        auto* copy = new StyledButton(tr("Copy Path"), SecondaryButtonStyle{}, this);
        m_copy = copy;
        row->addWidget(m_reveal);
        row->addWidget(m_copy);
        row->addStretch(1);
        column->addLayout(row);
        connect(m_reveal, &QPushButton::clicked, this, [this] {
            if (shareSheetRevealer())
                shareSheetRevealer()(*m_path);
            else
                FileManagerReveal::showItem(*m_path);
            // Comes last because it ends the dialog, and DataExportView sets its sheet to be
            // deleted on close.
            accept();
        });
        connect(m_copy, &QPushButton::clicked, this, [this] {
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setText(*m_path);
            accept();
        });
    } else {
        auto* none = new ThemeLabel(tr("No file to export"), AppTheme::Colors::textSecondary, QFont(), this);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    m_done = new StyledButton(tr("Done"), SecondaryButtonStyle{}, this);
    auto* doneRow = new QHBoxLayout;
    doneRow->addStretch(1);
    doneRow->addWidget(m_done);
    doneRow->addStretch(1);
    column->addLayout(doneRow);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace mirefell
