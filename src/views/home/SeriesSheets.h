#pragma once
// The series sheets of home and the main window: create a series (title, subtitle, summary)
// and edit a series' details (title, subtitle, summary, notes), both saving the model context
// when confirmed (a failed save keeps the sheet open with everything typed, and leaves nothing
// of the refused change behind in the context); and the "Delete Series" question both ask
// before a series goes.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;

namespace mirefell {

class MirefellTextEditor;
class WritingSeries;
namespace store {
class ModelContext;
}

class SeriesDetailsForm : public QDialog {
    Q_OBJECT
public:
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* subtitleField() const { return m_subtitle; }
    QPlainTextEdit* summaryField() const { return m_summary; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QPushButton* confirmButton() const { return m_confirm; }
    QString errorText() const;

protected:
    SeriesDetailsForm(const QString& heading, const QString& action, bool withSummary, QWidget* parent);
    // Writes the fields into the store and saves; an empty string on success, else the reason.
    virtual QString save() = 0;
    static std::optional<QString> optionalText(const QString& text);

public:
    // Trimmed of white space and line breaks; none when nothing is left.
    static std::optional<QString> optionalTextOf(const QString& text) { return optionalText(text); }

protected:

    QLineEdit* m_title = nullptr;
    QLineEdit* m_subtitle = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QPlainTextEdit* m_notes = nullptr;

private:
    void confirm();

    QPushButton* m_confirm = nullptr;
    QLabel* m_error = nullptr;
};

// A new, empty series: a required title, an optional subtitle and summary. Return in the title
// or subtitle creates it (as "Create" does); Return in the summary starts a new line. A second
// activation while one runs is ignored.
class CreateSeriesSheet : public QDialog {
    Q_OBJECT
public:
    enum class Field { title, subtitle, summary };

    explicit CreateSeriesSheet(store::ModelContext& context, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* subtitleField() const { return m_subtitle; }
    QPlainTextEdit* summaryField() const;
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The failure alert's message while it is shown, else empty.
    QString errorText() const;

    void createSeries();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCreateButton();

    store::ModelContext& m_context;
    WritingSeries* m_created = nullptr;
    QLineEdit* m_title;
    QLineEdit* m_subtitle;
    MirefellTextEditor* m_summary;
    QPushButton* m_create;
    QPushButton* m_cancel;
    bool m_isCreating = false;
    QMessageBox* m_alert = nullptr;
};

class EditSeriesDetailsSheet : public SeriesDetailsForm {
    Q_OBJECT
public:
    EditSeriesDetailsSheet(store::ModelContext& context, WritingSeries& series, QWidget* parent = nullptr);

protected:
    QString save() override;

private:
    store::ModelContext& m_context;
    WritingSeries& m_series;
};

// Asks whether the series titled `seriesTitle` should go, window-modal on `parent` and gone
// once closed. "Delete Series" (destructive) calls `onConfirm`; "Cancel", Escape or closing the
// window calls `onCancel`; exactly one of them runs, once.
QMessageBox* openSeriesDeletionConfirmation(QWidget& parent, const QString& seriesTitle,
                                            std::function<void()> onConfirm, std::function<void()> onCancel);

} // namespace mirefell
