#pragma once
// One attribute of an element, its value decoded (entities replaced).
#include "components/text/TextSpan.h"

#include <string>

class HtmlAttribute {
public:
    HtmlAttribute(std::string name, std::string value) : mName(std::move(name)), mValue(std::move(value)) {}

    const std::string& Name() const { return mName; }
    TextSpan Value() const {
        TextSpan span;
        span.Load(mValue);
        return span;
    }

private:
    std::string mName;
    std::string mValue;
};
