// Setting up and taking down the linear-frame-buffer mode through VBE 2.0 and DPMI.
#pragma once

#include <cstdint>

namespace qv7 {

uint8_t* InitScreen(int width, int height);
void CloseScreen(uint8_t* frameBuffer);
uint32_t SetVbeMode(uint16_t mode);
void GetVbeInfo(uint32_t buffer);
void GetModeInfo(uint32_t buffer, uint16_t mode);
uint32_t DosAlloc(uint32_t size);
void DosFree(uint32_t address);
uint32_t MapPhysical(uint32_t physical, uint32_t size);
void UnmapPhysical(uint32_t linear);

}  // namespace qv7
