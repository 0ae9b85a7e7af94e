// The command line and the usage text of a parameter store.
#include "settings/TAppParameters.h"

#include "platform/ProgramFile.h"
#include "platform/StringUtils.h"

namespace {

enum HelpLabel {
    hlOptions,
    hlCommands,
    hlInteger,
    hlString,
    hlBoolean,
    hlFloat,
    hlValue,
    hlTypes,
    hlStringText,
    hlBooleanText,
    hlIntegerText,
    hlFloatText,
};

// Pads to a number of characters, not bytes, so that translated labels line up.
std::string padded(const std::string& text, size_t width) {
    const size_t length = Utf8Length(text);
    return length >= width ? text : text + std::string(width - length, ' ');
}

int typeLabel(int32_t valueType) {
    switch (valueType) {
    case varInteger:
        return hlInteger;
    case varDouble:
        return hlFloat;
    case varBoolean:
        return hlBoolean;
    case varString:
        return hlString;
    default:
        return hlValue;
    }
}

// A language file may leave the list short; a missing label is empty.
const std::string& labelAt(const std::vector<std::string>& labels, int index) {
    static const std::string none;
    return static_cast<size_t>(index) < labels.size() ? labels[index] : none;
}

} // namespace

int32_t CompareParameterOptions(const TAppParameter* a, const TAppParameter* b) {
    return CompareText(a->Option, b->Option);
}

std::string TAppParameters::ParseCommandLine() {
    return ParseCommandLine(ProgramArguments());
}

std::string TAppParameters::ParseCommandLine(const std::vector<std::string>& arguments) {
    InputFiles.clear();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty value was taken with its option below; any other empty argument names no
        // file, and is passed over as a line split from one text never yields it.
        if (argument.empty())
            continue;
        if (argument[0] != '-') {
            InputFiles.push_back(argument);
            continue;
        }
        if (argument == "-")
            continue;
        const std::string name = argument.substr(1);
        TAppParameter* record = FindByOption(name);
        if (record == nullptr)
            return "Unrecognized option '-" + name + "'";
        if (record->ValueType == varShortInt) {
            record->Value = int32_t{record->Value.AsInteger() == 0 ? 1 : 0};
            continue;
        }
        if (i + 1 == arguments.size())
            return "Missing argument for option '-" + name + "'";
        const std::string& value = arguments[++i];
        try {
            // Converted first, so that a value that does not convert leaves the old one in place.
            record->Value = Variant(value).AsType(record->ValueType);
        } catch (const EVariantError& error) {
            throw ECommandLineValueError(error, name, value);
        }
    }
    return {};
}

bool TAppParameters::CommandOn(const std::vector<std::string>& arguments, int32_t id) const {
    bool on = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '-')
            continue;
        const TAppParameter* record = FindByOption(argument.substr(1));
        if (record == nullptr)
            continue;
        if (record->ValueType != varShortInt)
            ++i; // its value, whatever it looks like
        else if (record->ID == id)
            on = !on;
    }
    return on;
}

std::string TAppParameters::GetUsageText() {
    Sort(CompareParameterOptions);
    const auto label = [this](int index) -> const std::string& {
        return labelAt(HelpLabels, index);
    };
    std::string text = label(hlOptions) + ":\n";
    bool commandSeen = false;
    for (int32_t i = 0; i < Count(); ++i) {
        const TAppParameter& record = *Items(i);
        if (record.Option.empty())
            continue;
        if (record.ValueType == varShortInt) {
            commandSeen = true;
            continue;
        }
        // Appended piece by piece: a literal joined with "+" sets off a false -Wrestrict
        // warning of GCC 12 at -O3.
        text.append("-")
            .append(padded(record.Option + " " + label(typeLabel(record.ValueType)), 15))
            .append("  ")
            .append(record.Help)
            .append("\n");
    }
    if (commandSeen) {
        text.append("\n").append(label(hlCommands)).append(":\n");
        for (int32_t i = 0; i < Count(); ++i) {
            const TAppParameter& record = *Items(i);
            if (record.ValueType == varShortInt && !record.Option.empty())
                text.append("-")
                    .append(padded(record.Option, 15))
                    .append("  ")
                    .append(record.Help)
                    .append("\n");
        }
    }
    text += "\n" + label(hlTypes) + ":\n";
    const std::pair<int, int> types[] = {{hlString, hlStringText},
                                         {hlBoolean, hlBooleanText},
                                         {hlInteger, hlIntegerText},
                                         {hlFloat, hlFloatText}};
    for (const auto& [type, description] : types)
        text += padded(label(type), 12) + " " + label(description) + "\n";
    return text;
}
