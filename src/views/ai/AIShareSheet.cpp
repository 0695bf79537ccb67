/*
 * Builds a fixed-size dialog around the first shared item. The constructor decides once whether
 * that item is a local file and stores its path; without one the sheet has just its title, and the
 * name label and button pointers stay null. With one, the button and menu handlers act on their
 * own copy of the path, handing it to the file manager, the clipboard or the desktop's default
 * application.
 */
#include "views/ai/AIShareSheet.h"

#include "platform/FileManagerReveal.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace mirefell {

AIShareSheet::AIShareSheet(const QVariantList& items, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aiShareSheet"));
    setWindowTitle(tr("Share"));
    setWindowModality(Qt::WindowModal);
    // The type is tested before the conversion, so a plain string such as "/tmp/chat.md" does not
    // count as a file, and neither does a web URL.
    if (!items.isEmpty() && items.front().typeId() == QMetaType::QUrl && items.front().toUrl().isLocalFile())
        m_path = items.front().toUrl().toLocalFile();

    // 400 by 200 of content inside the default padding.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    // The dialog keeps to its layout's size: 400 by 200 plus 20 on each side gives 440 by 240, and
    // it cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* content = new QWidget(this);
    content->setFixedSize(400, 200);
    column->addWidget(content);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(20);

    auto* title = new ThemeLabel(tr("Share"), ThemeColor::palette(QPalette::WindowText), AppTheme::Typography::headline,
                                 content);
    title->setAlignment(Qt::AlignCenter);
    stack->addWidget(title);

    if (m_path) {
        const QString path = *m_path;
        m_name = new ThemeLabel(QFileInfo(path).fileName(), AppTheme::Colors::textSecondary,
                                AppTheme::Typography::bodySmall,
                                content);
        m_name->setAlignment(Qt::AlignCenter);
        stack->addWidget(m_name);

        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addStretch(1);
        m_reveal = new StyledButton(tr("Show in File Manager"), SecondaryButtonStyle{}, content);
        m_copy = new StyledButton(tr("Copy Path"), SecondaryButtonStyle{}, content);
        auto* share = new StyledButton(tr("Share..."), SecondaryButtonStyle{}, content);
        share->setSymbol(QStringLiteral("square.and.arrow.up"));
        m_share = share;
        for (QPushButton* button : {m_reveal, m_copy, m_share}) {
            // Buttons in a dialog are auto-default otherwise, and Enter would press one of them.
            button->setAutoDefault(false);
            row->addWidget(button);
        }
        row->addStretch(1);
        stack->addLayout(row);

        connect(m_reveal, &QPushButton::clicked, this, [path] { FileManagerReveal::showItem(path); });
        connect(m_copy, &QPushButton::clicked, this, [path] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(path);
        });
        // What stands in for the system's share menu here: the file's own application, or the
        // file on the clipboard for whatever the author pastes it into.
        auto* menu = new QMenu(m_share);
        menu->addAction(tr("Open"), this, [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
        menu->addAction(tr("Copy File"), this, [path] {
            // The clipboard takes ownership of the data, so it is not deleted here.
            auto* data = new QMimeData;
            data->setUrls({QUrl::fromLocalFile(path)});
            QGuiApplication::clipboard()->setMimeData(data);
        });
        // Setting the menu does not pass ownership; the menu lives as long as its parent, the
        // button.
        m_share->setMenu(menu);
    }
    stack->addStretch(1);
}

} // namespace mirefell
