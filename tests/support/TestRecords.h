#pragma once

// Small record types for the store engine's tests and its crash helper: a shelf lists books
// (nullify), a book owns pages (cascade) and holds one field of every kind.

#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "platform/store/Record.h"

namespace mirefell::test {

class TestBook;
class TestShelf;

class TestPage final : public store::Record {
    MIREFELL_RECORD(TestPage)
public:
    store::Field<qint64> number{this, "number", 0};
    store::Field<QString> text{this, "text"};
    store::ToOne<TestBook> book{this, "book"};
};

class TestBook final : public store::Record {
    MIREFELL_RECORD(TestBook)
public:
    store::Field<QString> title{this, "title", QStringLiteral("Untitled")};
    store::Field<std::optional<QString>> subtitle{this, "subtitle"};
    store::Field<qint64> order{this, "order", 0};
    store::Field<std::optional<qint64>> target{this, "target"};
    store::Field<double> confidence{this, "confidence", 1.0};
    store::Field<std::optional<double>> rating{this, "rating"};
    store::Field<bool> isPinned{this, "isPinned", false};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<std::optional<QDateTime>> finishedAt{this, "finishedAt"};
    store::Field<QByteArray> cover{this, "cover"};
    store::Field<std::optional<QByteArray>> tagsData{this, "tagsData"};
    store::ToOne<TestShelf> shelf{this, "shelf"};
    store::ToMany<TestPage> pages{this, "pages", "book", store::DeleteRule::Cascade};

    // An operation of the record that creates a child, as the real records' add operations do.
    TestPage* addPage(qint64 number)
    {
        auto* page = adopt(std::make_unique<TestPage>());
        page->number = number;
        page->book = this;
        return page;
    }
};

class TestShelf final : public store::Record {
    MIREFELL_RECORD(TestShelf)
public:
    store::Field<QString> label{this, "label"};
    store::ToMany<TestBook> books{this, "books", "shelf", store::DeleteRule::Nullify};
};

inline store::Schema testSchema()
{
    return store::Schema::of<TestShelf, TestBook, TestPage>(QStringLiteral("1.0.0"));
}

} // namespace mirefell::test
