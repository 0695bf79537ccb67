#pragma once
// The small sheet that asks for a name: a new document, a new book in a series, or a document's
// new title. It hands the confirmed name to its caller once and closes itself.

#include "models/writing/DocumentNamePurpose.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace mirefell {

class DocumentNameSheet : public QDialog {
    Q_OBJECT
public:
    using Purpose = DocumentNamePurpose;

    DocumentNameSheet(Purpose purpose, const QString& initialName, std::function<void(const QString&)> onConfirm,
                      QWidget* parent = nullptr);

    // The name confirming would hand over, or none.
    std::optional<QString> confirmedName() const;
    QLineEdit* nameField() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    void submit();
    void refresh();

    Purpose m_purpose;
    std::function<void(const QString&)> m_onConfirm;
    bool m_isSubmitting = false;
    QLineEdit* m_field = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace mirefell
