// Opens the store at PATH and saves forever: every save rewrites all pages with the next
// generation number in one transaction, printing "started" after the first. A test kills it
// in the middle of a save and checks that the file holds one whole generation.
#include "support/TestRecords.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    using namespace mirefell;
    auto container = store::ModelContainer::open(test::testSchema(),
                                                 store::ModelConfiguration::file(QString::fromLocal8Bit(argv[1])));
    if (!container)
        return 1;
    auto& context = (*container)->mainContext();
    context.setAutosaveInterval(0);
    auto pages = context.fetch<test::TestPage>();
    if (!pages)
        return 1;
    for (qint64 generation = 1;; ++generation) {
        for (auto* page : *pages) {
            page->number = generation;
            page->text = QString(2000, QChar(u'a' + int(generation % 26)));
        }
        if (!context.save())
            return 1;
        if (generation == 1) {
            std::puts("started");
            std::fflush(stdout);
        }
    }
}
