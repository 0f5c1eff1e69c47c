% Per-call cost of the checked calls: qda7720_call against
% minimal_checked_call, a function over the plug-in that does only what it
% must (returns the outputs without the status, stops on a negative one),
% and against the plug-in called directly with the status tested by hand.
% Each figure is the median of 9 batches of 5,000 getSpan calls, the three
% alternating batch by batch in one Octave run.
%   octave-cli --no-history bench/checked_call.m
% (run from the source tree after a build in build/)
here = fileparts(mfilename('fullpath'));
addpath(fullfile(fileparts(here), 'build', 'bin'));
addpath(here);

h = qda7720_call('init', 'VXI0::8::INSTR', 1, 1);
calls = 5000;
batches = 9;
t = zeros(batches, 3);
for b = 1:batches
  tic;
  for k = 1:calls
    [s, v] = qda7720('getSpan', h, 1);
    if s < 0, error('driver status %d', s); end
  end
  t(b, 1) = toc;
  tic;
  for k = 1:calls
    v = minimal_checked_call('getSpan', h, 1);
  end
  t(b, 2) = toc;
  tic;
  for k = 1:calls
    v = qda7720_call('getSpan', h, 1);
  end
  t(b, 3) = toc;
end
qda7720_call('close', h);
us = median(t, 1) / calls * 1e6;
fprintf('getSpan, median per call: plug-in with a hand-written status test %.1f us, minimal_checked_call %.1f us, qda7720_call %.1f us\n', us);
fprintf('qda7720_call / minimal_checked_call = %.2f, qda7720_call / plug-in = %.2f\n', us(3) / us(2), us(3) / us(1));
