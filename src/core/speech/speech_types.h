#pragma once
// The speech rules of the six speech types: which clips, in which order.

namespace zuno {

class Zuno;

void SpeakJa(Zuno& z);
void SpeakEn(Zuno& z);
void SpeakTh(Zuno& z);
void SpeakDa(Zuno& z);
void SpeakIt(Zuno& z);
void SpeakGe(Zuno& z);

}  // namespace zuno
