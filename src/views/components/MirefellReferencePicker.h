#pragma once

#include <QDialog>
#include <QPushButton>
#include <QList>
#include <QString>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace mirefell {

class ThemeLabel;

// A candidate of the reference picker: the id written to the selection and the name shown.
struct MirefellReferenceOption {
    QString id;
    QString name;
};

class ReferencePickerSheet;

// The picker's button: the shared control bezel with the chosen name at the leading edge
// (wrapping onto further lines, leading-aligned, when it does not fit on one) and an up-down
// chevron at the trailing edge.
class ReferencePickerButton : public QPushButton {
    Q_OBJECT
public:
    explicit ReferencePickerButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double chevronSide() const;
    // The width the name may take in a button of this width.
    double textWidth(double buttonWidth) const;
};

// Sets one reference from a story-bible record to another: a caption and a button naming the
// current choice; the button opens a sheet with a searchable list of the options and "None".
// The empty id means no reference. The picker owns neither the options nor the selection: the
// caller sets both and hears of a choice through selectionChanged().
class MirefellReferencePicker : public QWidget {
    Q_OBJECT
public:
    MirefellReferencePicker(const QString& title, const QString& selection, const QList<MirefellReferenceOption>& options,
                            QWidget* parent = nullptr);

    QString selection() const { return m_selection; }
    void setSelection(const QString& id);
    QList<MirefellReferenceOption> options() const { return m_options; }

    // What the button shows: "None", the first matching option's name, or "Unavailable reference".
    QString selectedName() const;
    // The options whose names contain `search` (case-insensitive, canonically equivalent
    // characters equal, diacritics significant), in order.
    static QList<MirefellReferenceOption> matches(const QList<MirefellReferenceOption>& options, const QString& search);

    QPushButton* button() const { return m_button; }
    // The open sheet, or null.
    ReferencePickerSheet* sheet() const { return m_sheet; }
    // Opens the sheet with an empty search.
    void present();

signals:
    void selectionChanged(const QString& id);

private:
    void refreshButton();

    QString m_title;
    QString m_selection;
    QList<MirefellReferenceOption> m_options;
    QPushButton* m_button;
    ReferencePickerSheet* m_sheet = nullptr;
};

// The sheet of the reference picker: "None", the matching options (a checkmark on the selected
// one) and, when nothing matches, a note; a search field and "Cancel".
class ReferencePickerSheet : public QDialog {
    Q_OBJECT
public:
    ReferencePickerSheet(const QString& title, const QString& selection, const QList<MirefellReferenceOption>& options,
                         QWidget* parent);

    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The texts of the rows in order (option rows and the note).
    QStringList rowTexts() const;
    // The row carrying the checkmark, or -1.
    int checkedRow() const;

signals:
    void chosen(const QString& id);

protected:
    // The checkmark is redrawn in the accent colour of a new palette.
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void choose(QListWidgetItem* item);

    QString m_selection;
    QList<MirefellReferenceOption> m_options;
    QLineEdit* m_search;
    QListWidget* m_list;
    QPushButton* m_cancel;
};

} // namespace mirefell
