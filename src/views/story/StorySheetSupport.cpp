/*
 * Builds the parts that several dialogs have in common and hands them back to the caller, keeping
 * no state between calls. Widgets are created under the parent passed in, so Qt's ownership frees
 * them. The footer from scrollingColumn() is a box layout and can be given to addClosingButtons()
 * as its column.
 */
#include "views/story/StorySheetSupport.h"

#include "models/story/EntityProfile.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeColor.h"
#include "views/components/LayoutRetiring.h"
#include "views/components/StoryBibleColors.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>

namespace mirefell {

void StorySheetSupport::showSaveError(QWidget* parent, const QString& error)
{
    auto* box = new QMessageBox(QMessageBox::Warning,
                                QCoreApplication::translate("mirefell::StorySheetSupport", "Couldn’t Save Changes"),
                                QCoreApplication::translate("mirefell::StorySheetSupport", "Couldn’t Save Changes"),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("storySaveErrorAlert"));
    box->setInformativeText(error);
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the box has to outlive this function; it deletes itself when it
    // is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QPushButton* StorySheetSupport::addClosingButtons(QDialog* sheet, QBoxLayout* column, const QString& title,
                                                 const QString& objectName)
{
    auto* buttons = new QDialogButtonBox(sheet);
    buttons->addButton(QCoreApplication::translate("mirefell::StorySheetSupport", "Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* accept = buttons->addButton(title, QDialogButtonBox::AcceptRole);
    accept->setObjectName(objectName);
    column->addWidget(buttons);
    // Only Cancel is wired here. The accepting button does nothing until the caller connects it,
    // so the caller decides whether the sheet closes.
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    return accept;
}

StorySheetSupport::ScrollingSheet StorySheetSupport::scrollingColumn(QDialog* sheet, int spacing)
{
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(sheet);
    scroll->setObjectName(QStringLiteral("sheetScrollArea"));
    // The body follows the viewport's width and may grow past its height, so scrolling is vertical
    // only.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollingSheet parts;
    parts.body = new QWidget(scroll);
    parts.column = new QVBoxLayout(parts.body);
    parts.column->setContentsMargins(20, 20, 20, 12);
    parts.column->setSpacing(spacing);
    // The body already has its layout at this point; a layout added after setWidget() would leave
    // the body invisible.
    scroll->setWidget(parts.body);
    outer->addWidget(scroll, 1);
    parts.footer = new QVBoxLayout;
    // The body's 12 below and the footer's 8 above make 20 pixels between the last field and the
    // buttons, the same as the side margins.
    parts.footer->setContentsMargins(20, 8, 20, 20);
    outer->addLayout(parts.footer);
    return parts;
}

void StorySheetSupport::resizeWithinScreen(QDialog* sheet, const QSize& wanted)
{
    // The parent's window tells which screen counts; a sheet without a parent goes by its own.
    const QWidget* over = sheet->parentWidget() ? sheet->parentWidget()->window() : sheet;
    const QScreen* screen = over->screen();
    // A little room for the window's frame and the desktop's panels.
    const QSize room = screen ? screen->availableGeometry().size() - QSize(40, 60) : wanted;
    // Each side is limited separately: 700 by 900 wanted on 1280 by 720 available leaves a room of
    // 1240 by 660 and gives 700 by 660.
    sheet->resize(wanted.boundedTo(room));
}

QLabel* StorySheetSupport::profileTypeIcon(const EntityProfile& profile, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    SymbolIcon::showOnLabel(icon, symbolName(profile.type()), 14, StoryBibleColors::entityType(profile.typeRaw()));
    icon->setFixedWidth(24);
    return icon;
}

QLabel* StorySheetSupport::rowText(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // A child of a button draws with the button's text role; the row's own colour needs its own role.
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve(parent));
    label->setPalette(palette);
    return label;
}

void StorySheetSupport::clearLater(QLayout* layout)
{
    retireLayoutItems(layout);
}

} // namespace mirefell
