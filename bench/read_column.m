% Reads a 2^20-sample double column through the qda7720 plug-in and through
% a minimal plug-in that only creates the column and lets the same driver
% function fill it; prints both times and their ratio.
%   octave-cli --eval "addpath('build/bin'); addpath('build/bench'); run('bench/read_column.m')"
K = 2^20;
repeats = 20;
[st, h] = qda7720 ('init', 'VXI0::8::INSTR', 1, 1);
assert (st == 0, 'init failed');
qda7720 ('setDataSize', h, 1, 'DATA_SIZE_FLOAT64');

% Warm both paths once.
[st, d] = qda7720 ('readFloat64Data', h, 1, 0, K, 0);
[st2, d2] = minimal_read (double (h), 1, 0, K, 0);
assert (isequal (size (d), size (d2)));

t_gateway = zeros (1, repeats);
t_minimal = zeros (1, repeats);
for r = 1:repeats
  tic; [st, d] = qda7720 ('readFloat64Data', h, 1, 0, K, 0); t_gateway(r) = toc;
  tic; [st2, d2] = minimal_read (double (h), 1, 0, K, 0); t_minimal(r) = toc;
end
qda7720 ('close', h);
g = median (t_gateway);
m = median (t_minimal);
printf ("readFloat64Data, %d samples, median of %d reads\n", K, repeats);
printf ("  gateway:        %8.3f ms\n", 1e3 * g);
printf ("  minimal plug-in: %8.3f ms\n", 1e3 * m);
printf ("  ratio:          %8.3f\n", g / m);
