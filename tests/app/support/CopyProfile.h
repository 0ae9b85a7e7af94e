#pragma once

namespace testsupport {

// A profile file whose one profile, "Copy", copies the source into the output folder: a job that
// needs no tool and always succeeds.
inline constexpr char CopyProfile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Copy</Title>
    <Script><![CDATA[cp "{I}" "{OP}/{IN}.copy"]]></Script>
    <ResultFileName>{OP}/{IN}.copy</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";

} // namespace testsupport
