// The JPEG reader's lane-form butterfly (the scaled AAN factorisation in
// 16-bit lanes, sums wrapping, each product the high half of (v << 2) x c),
// written once for every vector width. The file that includes it names,
// in the namespace it includes it in, the vector type `V`, the functions
// Add, Sub and MulHigh (v, constant) on it, and JPEG_LANES_TARGET, the
// target attribute they need (empty for SSE2). No include guard: it is
// included once for each width.
JPEG_LANES_TARGET inline void ButterflyLanes(V* x) {
  const V t10 = Add(x[0], x[4]), t11 = Sub(x[0], x[4]);
  const V t13 = Add(x[2], x[6]);
  const V t12 = Sub(MulHigh(Sub(x[2], x[6]), 23170), t13);
  const V e0 = Add(t10, t13), e3 = Sub(t10, t13);
  const V e1 = Add(t11, t12), e2 = Sub(t11, t12);
  const V z13 = Add(x[5], x[3]), z10 = Sub(x[5], x[3]);
  const V z11 = Add(x[1], x[7]), z12 = Sub(x[1], x[7]);
  const V o7 = Add(z11, z13);
  const V o11 = MulHigh(Sub(z11, z13), 23170);
  const V o12 = Add(MulHigh(z10, -12540), MulHigh(z12, 30273));
  const V o10 = Add(MulHigh(z10, -30353), MulHigh(z12, -12540));
  const V o6 = Sub(o12, o7);
  const V o5 = Sub(o11, o6);
  const V o4 = Add(o10, o5);
  x[0] = Add(e0, o7);
  x[1] = Add(e1, o6);
  x[2] = Add(e2, o5);
  x[3] = Sub(e3, o4);
  x[4] = Add(e3, o4);
  x[5] = Sub(e2, o5);
  x[6] = Sub(e1, o6);
  x[7] = Sub(e0, o7);
}
