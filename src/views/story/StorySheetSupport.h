#pragma once
// Small pieces the story-bible sheets share: the alert for a save that failed, the sheet's
// closing buttons, a profile's type icon and the clearing of a row of replaceable widgets.

#include <QString>

class QBoxLayout;
class QFont;
class QDialog;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace mirefell {

class EntityProfile;
class ThemeColor;

namespace StorySheetSupport {
// "Couldn’t Save Changes" with the store's error text; window-modal over `parent`.
void showSaveError(QWidget* parent, const QString& error);
// Cancel (rejects `sheet`) and the accepting button, titled `title` and named `objectName`, at the
// end of `column`; gives the accepting button for the sheet to connect.
QPushButton* addClosingButtons(QDialog* sheet, QBoxLayout* column, const QString& title, const QString& objectName);
// A sheet's fields in a column that scrolls when the screen is too short for them all, with a
// footer below it, outside the scrolling, for the closing buttons, which so stay in view.
struct ScrollingSheet {
    QWidget* body = nullptr; // the scrolled widget the column lays out
    QVBoxLayout* column = nullptr;
    QVBoxLayout* footer = nullptr;
};
ScrollingSheet scrollingColumn(QDialog* sheet, int spacing);
// Resizes `sheet` to `wanted`, or less where the screen it opens on is smaller.
void resizeWithinScreen(QDialog* sheet, const QSize& wanted);
// The symbol of the profile's type in its colour, 24 points wide, for a picker row.
QLabel* profileTypeIcon(const EntityProfile& profile, QWidget* parent);
// A line of a picker row in `font` and `color`. It keeps that colour inside a button too, where
// a plain label would take the button's text colour instead.
QLabel* rowText(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent);
// Empties `layout`; its widgets are hidden and go once the running event (a click on one of them,
// say) is over.
void clearLater(QLayout* layout);
} // namespace StorySheetSupport

} // namespace mirefell
