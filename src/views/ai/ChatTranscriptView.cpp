#include "views/ai/ChatTranscriptView.h"

#include "models/ai/ChatMessage.h"
#include "theme/AIChatTextSize.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/StreamingBubble.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

ChatTranscriptView::ChatTranscriptView(Style style, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (style.barOnlyWhenNeeded) {
        m_scroll = new AIChatScrollArea;
    } else {
        m_scroll = new QScrollArea;
        m_scroll->setWidgetResizable(true);
        // The bar stays, so a chat that grows past the view does not lay every bubble out anew
        // at a narrower width.
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A chat at its end when the text size changes stays at its end while the rows around the
    // list (the input bar's chips and captions) take their new sizes and the view shrinks or grows.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_keepEnd)
            bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (value < bar->maximum())
            m_keepEnd = false;
    });
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(style.margin, style.margin, style.margin, style.margin);
    m_list->setSpacing(16);
    m_list->addStretch(1);
    m_scroll->setWidget(list);
    layout->addWidget(m_scroll);
    // Made under the host, whose chat text size it takes.
    m_streaming = makeStreamingBubble();
    m_streaming->hide();
}

QWidget* ChatTranscriptView::listWidget() const { return m_scroll->widget(); }

StreamingBubble* ChatTranscriptView::makeStreamingBubble()
{
    auto* bubble = new StreamingBubble(QString(), false, listWidget());
    bubble->setObjectName(QStringLiteral("streaming"));
    bubble->setAccessibleName(tr("AI response in progress"));
    return bubble;
}

void ChatTranscriptView::addLeadingRow(QWidget* row)
{
    m_list->insertWidget(m_leadingRows++, row);
}

void ChatTranscriptView::addTrailingRow(QWidget* row)
{
    m_list->insertWidget(m_list->count() - 1, row); // before the stretch
}

void ChatTranscriptView::addStreamingRow() { addTrailingRow(m_streaming); }

void ChatTranscriptView::setMessages(const std::vector<ChatMessage*>& messages, const std::vector<RowMaker>& kinds)
{
    std::map<QString, std::vector<QWidget*>> kept;
    int position = m_leadingRows;
    for (ChatMessage* message : messages) {
        const QString id = message->id();
        std::vector<QWidget*> previous(kinds.size(), nullptr);
        if (auto found = m_rows.find(id); found != m_rows.end()) {
            previous = std::move(found->second);
            previous.resize(kinds.size(), nullptr);
            m_rows.erase(found);
        }
        std::vector<QWidget*> shown(kinds.size(), nullptr);
        for (size_t kind = 0; kind < kinds.size(); ++kind) {
            QWidget* row = kinds[kind](message, previous[kind], listWidget());
            if (previous[kind] && row != previous[kind])
                delete previous[kind];
            if (!row)
                continue;
            if (row != previous[kind]) {
                if (kind == 0)
                    row->setObjectName(id);
                aiChatSizeNewRow(row, m_list);
            }
            m_list->insertWidget(position++, row);
            shown[kind] = row;
        }
        kept[id] = std::move(shown);
    }
    for (auto& [id, rows] : m_rows)
        for (QWidget* row : rows)
            delete row;
    m_rows = std::move(kept);
}

void ChatTranscriptView::forgetRows(size_t kind)
{
    for (auto& [id, rows] : m_rows)
        if (kind < rows.size()) {
            delete rows[kind];
            rows[kind] = nullptr;
        }
}

void ChatTranscriptView::forEachRow(const std::function<void(QWidget*)>& visit) const
{
    for (int index = 0; index < m_list->count(); ++index)
        if (QWidget* widget = m_list->itemAt(index)->widget())
            visit(widget);
}

void ChatTranscriptView::showStreaming(bool streaming, const QString& shown, bool isDetectingProposals,
                                       const QString& accessibleValue)
{
    m_streaming->setVisible(streaming);
    if (!streaming)
        return;
    m_streaming->setContent(shown);
    m_streaming->setIsDetectingProposals(isDetectingProposals);
    m_streaming->setAccessibleDescription(accessibleValue);
}

bool ChatTranscriptView::event(QEvent* event)
{
    if (event->type() == aiChatTextSizeChangeEvent()) {
        keepPlaceThroughTextSizeChange();
        return true;
    }
    return QWidget::event(event);
}

void ChatTranscriptView::keepPlaceThroughTextSizeChange()
{
    // Hidden, the list is laid out when it shows, and nothing is in view to keep.
    if (!m_scroll->isVisible())
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int top = bar->value();
    const bool atEnd = top >= bar->maximum();
    m_keepEnd = false;
    // The rows have their new fonts (they hear of the size first) but still their old places:
    // the first row reaching into the view is the one read, at a share of its height.
    QPointer<QWidget> anchor;
    double share = 0;
    int gap = 0;
    forEachRow([&](QWidget* row) {
        if (anchor || row->isHidden() || row->geometry().bottom() < top)
            return;
        anchor = row;
        if (top < row->y())
            gap = top - row->y();
        else
            share = double(top - row->y()) / std::max(1, row->height());
    });
    // Laid out at the new size now, from the inside out as the posted layout requests would,
    // so the view never shows the new sizes at the old place.
    const QList<QWidget*> inside = listWidget()->findChildren<QWidget*>();
    for (auto widget = inside.crbegin(); widget != inside.crend(); ++widget)
        if ((*widget)->layout() && !(*widget)->isHidden())
            (*widget)->layout()->activate();
    listWidget()->layout()->activate();
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &layout);
    if (atEnd) {
        bar->setValue(bar->maximum());
        m_keepEnd = true;
    } else if (anchor)
        bar->setValue(anchor->y() + (gap < 0 ? gap : int(std::lround(share * anchor->height()))));
}

void ChatTranscriptView::noteScrollTriggers(const std::optional<QString>& lastMessageID, bool streaming)
{
    if (lastMessageID != m_lastMessageID) {
        m_lastMessageID = lastMessageID;
        scrollToBottomSoon(100);
    }
    if (streaming != m_wasStreaming) {
        m_wasStreaming = streaming;
        scrollToBottomSoon(100);
    }
}

void ChatTranscriptView::noteProposalCount(size_t count)
{
    if (count == m_lastProposalCount)
        return;
    m_lastProposalCount = count;
    scrollToBottomSoon(200);
}

void ChatTranscriptView::primeScrollTriggers(const std::optional<QString>& lastMessageID, bool streaming,
                                             size_t proposalCount)
{
    m_lastMessageID = lastMessageID;
    m_wasStreaming = streaming;
    m_lastProposalCount = proposalCount;
}

void ChatTranscriptView::scrollToBottomSoon(int delayMs)
{
    QTimer::singleShot(delayMs, this, [this] {
        // Lays the list out at its own width (resizing it to its size hint would lay every
        // bubble out at another width first).
        listWidget()->layout()->activate();
        m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
    });
}

} // namespace mirefell
