#pragma once
// Reads the AppStyles.css subset: "selector[, selector] { property: value; ... }" with /* comments */.
// A rule it cannot read is skipped and noted; the rest still applies.
#include "components/model/StyleRules.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TextBlock;

class StyleParser {
public:
    StyleParser() : mRules(std::make_shared<StyleRules>()) {}

    void Parse(const TextBlock& styleText);
    // The rules every document of the container shares; Parse fills the same object again.
    std::shared_ptr<StyleRules> Rules() const { return mRules; }
    const std::vector<std::string>& Problems() const { return mProblems; }

    static StyleRules ParseText(std::string_view css, std::vector<std::string>* problems = nullptr);

private:
    std::shared_ptr<StyleRules> mRules;
    std::vector<std::string> mProblems;
};
