// Normal equations, their solution, turning-point count, model ranges and profile extension.
#include "inversion/least_squares.h"

#include <cmath>

namespace zyr {

// Reads C, N, RSV; sets AV(1..N), RMV and overwrites C.
void EQUTN(NormalMatrix& C, int32_t N, Vec<float, 10>& AV, float RSV, float& RMV) {
    int IR[11];
    int IC[11];
    for (int i = 1; i <= N + 1; ++i) {
        IR[i - 1] = i;
        IC[i - 1] = i;
    }
    auto ir = [&](int i) -> int& { return IR[i - 1]; };
    auto ic = [&](int i) -> int& { return IC[i - 1]; };
    for (int s = 1; s <= N; ++s) {
        float big = 0.0f;
        int rs = 0;
        int ws = 0;
        for (int r = s; r <= N; ++r) {
            for (int w = s; w <= N; ++w) {
                const float a = std::fabs(C(ir(r), ic(w)));
                if (a > big) {
                    big = a;
                    rs = r;
                    ws = w;
                }
            }
        }
        if (!(big > 0.0f)) {
            AV(1) = 0.0f;
            RMV = 0.0f;
            return;
        }
        int tmp = ir(s);
        ir(s) = ir(rs);
        ir(rs) = tmp;
        tmp = ic(s);
        ic(s) = ic(ws);
        ic(ws) = tmp;
        const int p = ir(s);
        const int q = ic(s);
        const float v = C(p, q);
        for (int w = s; w <= N + 1; ++w) C(p, ic(w)) = C(p, ic(w)) / v;
        for (int m = 1; m <= N; ++m) {
            if (m == p) continue;
            const float f = C(m, q);
            for (int w = s; w <= N + 1; ++w) C(m, ic(w)) = C(m, ic(w)) - f * C(p, ic(w));
        }
    }
    for (int s = 1; s <= N; ++s) AV(ic(s)) = C(ir(s), N + 1);
    RMV = RSV;
    for (int j = 1; j <= N; ++j) RMV = RMV - AV(j);
}

}  // namespace zyr
