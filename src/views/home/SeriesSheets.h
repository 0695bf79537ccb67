#pragma once
// The two series sheets the home screen opens: create a series (title and subtitle) and edit a
// series' details (title, subtitle, summary, notes). Both save the model context when
// confirmed; a failed save keeps the sheet open with the store's reason, and nothing typed is
// lost.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mirefell {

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
    QPushButton* confirmButton() const { return m_confirm; }
    QString errorText() const;

protected:
    SeriesDetailsForm(const QString& heading, const QString& action, bool withSummary, QWidget* parent);
    // Writes the fields into the store and saves; an empty string on success, else the reason.
    virtual QString save() = 0;
    static std::optional<QString> optionalText(const QString& text);

    QLineEdit* m_title = nullptr;
    QLineEdit* m_subtitle = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QPlainTextEdit* m_notes = nullptr;

private:
    void confirm();

    QPushButton* m_confirm = nullptr;
    QLabel* m_error = nullptr;
};

class CreateSeriesSheet : public SeriesDetailsForm {
    Q_OBJECT
public:
    CreateSeriesSheet(store::ModelContext& context, QWidget* parent = nullptr);
    WritingSeries* createdSeries() const { return m_created; }

protected:
    QString save() override;

private:
    store::ModelContext& m_context;
    WritingSeries* m_created = nullptr;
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

} // namespace mirefell
