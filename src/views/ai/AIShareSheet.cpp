#include "views/ai/AIShareSheet.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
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

std::function<void(const QString&)>& aiShareRevealer()
{
    static std::function<void(const QString&)> revealer;
    return revealer;
}

std::optional<QString> sharedFilePath(const QVariant& item)
{
    if (item.typeId() == QMetaType::QUrl) {
        const QUrl url = item.toUrl();
        return url.isLocalFile() ? std::optional<QString>(url.toLocalFile()) : std::nullopt;
    }
    if (item.typeId() == QMetaType::QString && QFileInfo(item.toString()).isAbsolute())
        return item.toString();
    return std::nullopt;
}

} // namespace

void AIShareSheet::setRevealerForTesting(std::function<void(const QString&)> revealer)
{
    aiShareRevealer() = std::move(revealer);
}

AIShareSheet::AIShareSheet(const QVariantList& items, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AIShareSheet"));
    setWindowTitle(tr("Share"));
    setWindowModality(Qt::WindowModal);
    resize(400, 200);
    if (!items.isEmpty())
        m_path = sharedFilePath(items.front());

    auto* column = new QVBoxLayout(this);
    column->setSpacing(20);
    auto* title = new QLabel(tr("Share"));
    title->setFont(AppTheme::Typography::headline());
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    if (m_path) {
        auto* name = new ThemeLabel(QFileInfo(*m_path).fileName(), AppTheme::Colors::textSecondary,
                                    AppTheme::Typography::font(AppTheme::Typography::TextStyle::subheadline, QFont::Normal));
        name->setAlignment(Qt::AlignCenter);
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        name->setObjectName(QStringLiteral("shareFileName"));
        column->addWidget(name);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addStretch(1);
        m_reveal = new QPushButton(SymbolIcon::icon(u"folder"), tr("Show in File Manager"));
        m_copy = new QPushButton(SymbolIcon::icon(u"doc.on.doc"), tr("Copy Path"));
        row->addWidget(m_reveal);
        row->addWidget(m_copy);
        row->addStretch(1);
        column->addLayout(row);
        connect(m_reveal, &QPushButton::clicked, this, [this] {
            if (aiShareRevealer())
                aiShareRevealer()(*m_path);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(*m_path).absolutePath()));
        });
        connect(m_copy, &QPushButton::clicked, this, [this] {
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setText(*m_path); // the path, never the URL text
        });
    }
    column->addStretch(1);
}

} // namespace mirefell
