#pragma once
// The "Full Draft" form of a revision's detail: the whole revision, formatted and read-only,
// with near-black and near-white text following the light or dark appearance.

#include "services/library/VersionHistoryOperations.h"

#include <QColor>
#include <QWidget>

class QStackedLayout;
class QTextEdit;

namespace mirefell {

// Gives each run without a colour `defaultColor`, and each coloured run the resolver's colour
// when it gives one; nothing else changes.
void normalizePreviewTextColor(AttributedString& text, const QColor& defaultColor,
                               const std::function<std::optional<QColor>(const QColor&)>& resolveColor);
// The preview's resolver: nearly neutral greys that are near black or near white take the
// default colour (with their own alpha); everything else keeps its colour.
std::optional<QColor> resolvePreviewColor(const QColor& color, const QColor& defaultColor);

class FullRevisionPreview : public QWidget {
    Q_OBJECT
public:
    FullRevisionPreview(RevisionSnapshotStore::Entry revision,
                        std::function<QCoro::Task<Expected<AttributedString, QString>>(QString)> load,
                        QWidget* parent = nullptr);

    const std::optional<AttributedString>& content() const { return m_content; }
    const std::optional<QString>& error() const { return m_error; }
    void retry();
    QTextEdit* textView() const { return m_textView; }

signals:
    void stateChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Loads the revision; the result reaches the view through a callback that runs only while
    // the view lives and only for the newest load: no suspended frame outlives the view.
    void load(quint64 generation);
    void start();
    void refresh();

    RevisionSnapshotStore::Entry m_revision;
    std::function<QCoro::Task<Expected<AttributedString, QString>>(QString)> m_load;
    std::optional<AttributedString> m_content;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_failure = nullptr;
    QTextEdit* m_textView = nullptr;
};

} // namespace mirefell
