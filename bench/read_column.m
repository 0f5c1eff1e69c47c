% Reads a 2^20-sample double column through the qda7720 plug-in and through
% a minimal plug-in that only creates the column and lets the same driver
% function fill it; prints both times and their ratio.
%   octave-cli --no-history bench/read_column.m
% (run from the source tree after a build in build/)
root = fileparts (fileparts (mfilename ('fullpath')));
addpath (fullfile (root, 'build', 'bin'));
addpath (fullfile (root, 'build', 'bench'));
K = 2^20;
repeats = 20;
[st, h] = qda7720 ('init', 'VXI0::8::INSTR', 1, 1);
assert (st == 0, 'init failed');
% 16 inputs of 65536 samples each: one read fills the whole column.
[st, g] = qda7720 ('createChannelGroup', h, 16, 1:16);
assert (qda7720 ('setBlocksize', h, g, K / 16) == 0, 'setBlocksize failed');
assert (qda7720 ('initMeasure', h, g) == 0, 'initMeasure failed');

% Warm both paths once.
[st, d, n] = qda7720 ('readFloat64Data', h, g, 0, K, 1);
[st2, d2, n2] = minimal_read (double (h), g, 0, K, 1);
assert (st == 0 && st2 == 0, 'reads failed');
assert (isequal (size (d), size (d2)));

t_gateway = zeros (1, repeats);
t_minimal = zeros (1, repeats);
for r = 1:repeats
  tic; [st, d, n] = qda7720 ('readFloat64Data', h, g, 0, K, 1); t_gateway(r) = toc;
  tic; [st2, d2, n2] = minimal_read (double (h), g, 0, K, 1); t_minimal(r) = toc;
end
st = qda7720 ('close', h);
g = median (t_gateway);
m = median (t_minimal);
printf ("readFloat64Data, %d samples, median of %d reads\n", K, repeats);
printf ("  gateway:        %8.3f ms\n", 1e3 * g);
printf ("  minimal plug-in: %8.3f ms\n", 1e3 * m);
printf ("  ratio:          %8.3f\n", g / m);
