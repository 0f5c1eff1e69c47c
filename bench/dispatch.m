% Per-call cost of the qda7720 plug-in's dispatch: for commands spread over
% the handler chain, the time of one call through the plug-in and of the same
% driver call through minimal_dispatch, a plug-in that does nothing else, and
% their ratio. Each figure is the median of 9 batches of 20,000 calls, all in
% one Octave run, the two plug-ins alternating batch by batch.
%   octave-cli --no-history bench/dispatch.m
% (run from the source tree after a build in build/)
1;

% One batch of calls of case c through the plug-in (minimal false) or the
% minimal plug-in (minimal true). The calls are written out, not made through
% function handles, so that the loop costs as little as possible besides them.
function t = batch (c, minimal, h, ch, calls)
  hd = double (h);
  if (! minimal)
    switch c
      case 1
        tic; for k = 1:calls, s = qda7720 ('deleteAllChanGroups', h); end; t = toc;
      case 2
        tic; for k = 1:calls, [s, v] = qda7720 ('getSpan', h, ch); end; t = toc;
      case 3
        tic; for k = 1:calls, [s, v] = qda7720 ('getTrigCorr', h, ch); end; t = toc;
      case 4
        tic; for k = 1:calls, [s, c2, x] = qda7720 ('errorDetails2', h, 128); end; t = toc;
      case 5
        tic; for k = 1:calls, s = qda7720 ('setSpan', h, ch, 20000); end; t = toc;
      case 6
        tic; for k = 1:calls, s = qda7720 ('setSpan', h, ch, 'SPAN_MAX'); end; t = toc;
    end
  else
    switch c
      case 1
        tic; for k = 1:calls, s = minimal_dispatch (1, hd); end; t = toc;
      case 2
        tic; for k = 1:calls, [s, v] = minimal_dispatch (2, hd, ch); end; t = toc;
      case 3
        tic; for k = 1:calls, [s, v] = minimal_dispatch (3, hd, ch); end; t = toc;
      case 4
        tic; for k = 1:calls, [s, c2, x] = minimal_dispatch (4, hd, 128); end; t = toc;
      case 5
        tic; for k = 1:calls, s = minimal_dispatch (5, hd, ch, 20000); end; t = toc;
      case 6
        tic; for k = 1:calls, s = minimal_dispatch (5, hd, ch, 78125); end; t = toc;
    end
  end
end

root = fileparts (fileparts (mfilename ('fullpath')));
addpath (fullfile (root, 'build', 'bin'));
addpath (fullfile (root, 'build', 'bench'));
batches = 9;
calls = 20000;
labels = {'deleteAllChanGroups (family 2)', 'getSpan (family 34)', ...
          'getTrigCorr (last of family 34)', 'errorDetails2 (family 52)', ...
          'setSpan, number', 'setSpan, ''SPAN_MAX'''};

[st, h] = qda7720 ('init', 'VXI0::8::INSTR', 1, 1);
assert (st == 0, 'init failed');
ch = 1;
% Both paths once, checked: the same driver call must succeed through both.
assert (qda7720 ('deleteAllChanGroups', h) == 0 && minimal_dispatch (1, double (h)) == 0);
[s1, v1] = qda7720 ('getSpan', h, ch); [s2, v2] = minimal_dispatch (2, double (h), ch);
assert (s1 == 0 && s2 == 0 && v1 == v2);
[s1, v1] = qda7720 ('getTrigCorr', h, ch); [s2, v2] = minimal_dispatch (3, double (h), ch);
assert (s1 == 0 && s2 == 0 && v1 == v2);
[s1, c1, x1] = qda7720 ('errorDetails2', h, 128); [s2, c2, x2] = minimal_dispatch (4, double (h), 128);
assert (s1 == 0 && s2 == 0);
assert (qda7720 ('setSpan', h, ch, 'SPAN_MAX') == 0 && minimal_dispatch (5, double (h), ch, 78125) == 0);
assert (qda7720 ('-constant', 'SPAN_MAX') == 78125);

tic; for k = 1:calls, end; t_loop = toc;
printf ("qda7720 dispatch: time per call, median of %d batches of %d calls\n", batches, calls);
printf ("  (an empty loop iteration: %.3f us)\n", 1e6 * t_loop / calls);
printf ("  %-34s %10s %10s %7s\n", "call", "gateway", "minimal", "ratio");
for c = 1:numel (labels)
  t_g = zeros (1, batches);
  t_m = zeros (1, batches);
  batch (c, false, h, ch, 100);
  batch (c, true, h, ch, 100);
  for b = 1:batches
    t_g(b) = batch (c, false, h, ch, calls);
    t_m(b) = batch (c, true, h, ch, calls);
  end
  g = median (t_g) / calls;
  m = median (t_m) / calls;
  printf ("  %-34s %7.2f us %7.2f us %7.3f\n", labels{c}, 1e6 * g, 1e6 * m, g / m);
end
st = qda7720 ('close', h);
