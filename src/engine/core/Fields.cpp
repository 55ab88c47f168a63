#include "engine/core/Fields.h"

#include <cctype>

namespace engine {

std::vector<std::string> SplitFieldNames(const char* list) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = list;; ++p) {
        if (*p == ',' || *p == 0) {
            size_t b = 0, e = cur.size();
            while (b < e && std::isspace((unsigned char)cur[b])) ++b;
            while (e > b && std::isspace((unsigned char)cur[e - 1])) --e;
            // A member written with a trailing underscore (a C++ keyword, say) keeps its plain name.
            std::string name = cur.substr(b, e - b);
            if (!name.empty() && name.back() == '_') name.pop_back();
            out.push_back(name);
            cur.clear();
            if (*p == 0) break;
        } else {
            cur += *p;
        }
    }
    return out;
}

}  // namespace engine
