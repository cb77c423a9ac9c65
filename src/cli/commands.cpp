/*
 * Builds, once, the list of the tool's thirteen verb objects, in the fixed order the usage text
 * lists them.
 */
#include "command.h"
#include "export.h"
#include "graph.h"
#include "html.h"
#include "import.h"
#include "print.h"
#include "rank.h"
#include "resave.h"
#include "scorecards.h"
#include "serve.h"
#include "share.h"
#include "sort.h"
#include "teams.h"

namespace velquon::cli {

const std::vector<std::unique_ptr<Command>> &commands()
{
    // The lambda runs only on the first call, under C++'s thread-safe static initialisation. Later
    // calls return the same vector, so the verb objects live until exit. A new verb is added with
    // a push_back here, at its place in the usage text.
    static const std::vector<std::unique_ptr<Command>> list = [] {
        std::vector<std::unique_ptr<Command>> verbs;
        verbs.push_back(std::make_unique<Resave>());
        verbs.push_back(std::make_unique<Sort>());
        verbs.push_back(std::make_unique<Rank>());
        verbs.push_back(std::make_unique<Teams>());
        verbs.push_back(std::make_unique<Print>());
        verbs.push_back(std::make_unique<ScoreCards>());
        verbs.push_back(std::make_unique<Graph>());
        verbs.push_back(std::make_unique<Html>());
        verbs.push_back(std::make_unique<Import>());
        verbs.push_back(std::make_unique<Export>());
        verbs.push_back(std::make_unique<Serve>());
        verbs.push_back(std::make_unique<Share>());
        verbs.push_back(std::make_unique<Fetch>());
        return verbs;
    }();
    return list;
}

} // namespace velquon::cli
